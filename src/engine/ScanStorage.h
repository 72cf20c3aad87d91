#pragma once

#include <vector>

namespace textquarry {

// The memory a line scan reads a document into: kept by whoever scans many
// documents, so that each one reuses it.
template <class Unit> struct ScanStorage {
    std::vector<Unit> buffer; // the window of the document being scanned
    std::vector<Unit> lookup; // lines read back from outside that window
};

} // namespace textquarry
