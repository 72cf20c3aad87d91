#include "Extractors.h"

#include "LargePages.h"
#include "LineScan.h"
#include "Windows1252.h"

#include <algorithm>

namespace textquarry::ExtractState {

namespace {

// Turns the blocks of the line scan into rows: each line of a block becomes a
// row, and a block that had lines is followed by one empty row. Rows of a
// UTF-16 document are views into it; rows of an 8-bit document go to the sink
// as their bytes.
template <class Unit> class RowEmitter {
public:
    RowEmitter(const Unit* data, RowSink& rows) : m_data(data), m_rows(rows) {}

    void beginBlock() { m_blockHasLines = false; }
    void addLine(qsizetype begin, qsizetype end) {
        if constexpr (sizeof(Unit) == 1)
            m_rows.appendWindows1252Row(QByteArrayView(m_data + begin, end - begin));
        else
            m_rows.appendRow(QStringView(m_data + begin, end - begin));
        m_blockHasLines = true;
    }
    void endBlock() {
        if (m_blockHasLines)
            m_rows.appendRow(QStringView());
    }

private:
    const Unit* m_data;
    RowSink& m_rows;
    bool m_blockHasLines = false;
};

template <class Unit>
void emitRows(const Unit* data, qsizetype size, ExtractionWindow window, QStringView word,
              bool matchCase, RowSink& sink) {
    RowEmitter<Unit> emitter(data, sink);
    LineScan::scanDocument(data, size, word, matchCase, window, emitter);
}

} // namespace

void RowSink::appendWindows1252Row(QByteArrayView row) {
    const qsizetype size = row.size();
    if (size > m_decoded.capacity()) {
        m_decoded = QString(size, Qt::Uninitialized);
        preferLargePages(m_decoded.data(), size * qsizetype(sizeof(QChar)));
    }
    m_decoded.resize(size);
    Windows1252::decodeInto(reinterpret_cast<char16_t*>(m_decoded.data()), row.data(), size);
    appendRow(m_decoded);
}

ExtractionWindow WindowAboveBelow(qint32 above, qint32 below) {
    return {-std::max(above, 0), std::max(below, 0)};
}

void ExtractRows(const Document& document, ExtractionWindow window, QStringView word,
                 bool matchCase, RowSink& sink) {
    if (document.encoding() == Document::Encoding::Utf16LE) {
        const QStringView text = document.utf16View();
        emitRows(text.utf16(), text.size(), window, word, matchCase, sink);
    } else {
        const QByteArray& bytes = document.bytes();
        emitRows(bytes.constData(), bytes.size(), window, word, matchCase, sink);
    }
}

} // namespace textquarry::ExtractState
