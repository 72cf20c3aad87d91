#pragma once

#include "engine/rows/RowTable.h"

namespace textquarry::test {

// The memory a store holds for its rows' texts, in use or not.
class RowMemory {
public:
    static qsizetype reservedTextBytes(const RowStore& store) {
        return store.m_text.reservedBytes();
    }
    static qsizetype reservedTextBytes(const RowTable& table) {
        return reservedTextBytes(table.m_store);
    }
};

} // namespace textquarry::test
