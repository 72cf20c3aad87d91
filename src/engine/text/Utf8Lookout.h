#pragma once

#include <QtGlobal>

namespace textquarry {

// Thrown when a document checked as it is read turns out not to be UTF-8.
struct NotUtf8 {};

// Checks that the sequences starting in a range of a document are UTF-8,
// from the reads of the document as they come: each read that reaches the
// first byte not checked yet carries the check on, whatever else it holds.
// A sequence cut by the end of a read waits for the read that brings the
// rest of it. Throws NotUtf8 at the first invalid sequence.
class Utf8Lookout {
public:
    // from must be where a sequence starts (see Utf8Check::continuedBytes).
    void start(qint64 from, qint64 to);

    // True while part of the range is not checked yet.
    bool unfinished() const { return m_next < m_to; }
    // The first byte the check still has to see.
    qint64 nextUnseen() const { return m_next + m_heldCount; }

    // Takes count bytes of the document read from `from` on.
    void look(qint64 from, const char* bytes, qint64 count) {
        if (unfinished() && from <= nextUnseen() && from + count > nextUnseen())
            carryOn(from, bytes, count);
    }
    // The document ends at nextUnseen(): a sequence still open is cut short.
    void documentEnds();

private:
    void carryOn(qint64 from, const char* bytes, qint64 count);

    qint64 m_next = 0; // where the next sequence to judge starts
    qint64 m_to = 0;
    // The bytes from m_next on of a sequence that the last read cut short.
    unsigned char m_held[4] = {};
    int m_heldCount = 0;
};

} // namespace textquarry
