#include "DocumentRows.h"

#include "Utf8RowWriter.h"
#include "engine/LineScan.h"

namespace textquarry::cli {

namespace {

// Receives the blocks of the line scan: each line of a block becomes a row,
// and a block that had lines is followed by one empty row.
class Windows1252RowEmitter {
public:
    Windows1252RowEmitter(const char* data, Utf8RowWriter& writer)
        : m_data(data), m_writer(writer) {}

    void beginBlock() { m_blockHasLines = false; }
    void addLine(qsizetype begin, qsizetype end) {
        m_writer.appendWindows1252Row(m_data + begin, end - begin);
        m_blockHasLines = true;
    }
    void endBlock() {
        if (m_blockHasLines)
            m_writer.appendRow(QStringView());
    }

private:
    const char* m_data;
    Utf8RowWriter& m_writer;
    bool m_blockHasLines = false;
};

} // namespace

void WriteDocumentRows(const Document& document, ExtractState::ExtractionWindow window,
                       QStringView word, bool matchCase, Utf8RowWriter& writer) {
    if (document.encoding() != Document::Encoding::Windows1252) {
        ExtractState::ExtractRows(document, window, word, matchCase, writer);
        return;
    }
    const QByteArray& bytes = document.bytes();
    Windows1252RowEmitter emitter(bytes.constData(), writer);
    LineScan::scanDocument(bytes.constData(), bytes.size(), word, matchCase, window, emitter);
}

} // namespace textquarry::cli
