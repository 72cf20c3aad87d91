#include "Extractors.h"

#include "LargePages.h"
#include "LineScan.h"
#include "Windows1252.h"

#include <algorithm>

namespace textquarry::ExtractState {

namespace {

// Rows of a UTF-16 document: views into the document, nothing copied.
class ViewRowEmitter {
public:
    ViewRowEmitter(const char16_t* data, RowSink& rows) : m_data(data), m_rows(rows) {}

    void beginBlock() { m_blockHasLines = false; }
    void addLine(qsizetype begin, qsizetype end) {
        m_rows.appendRow(QStringView(m_data + begin, end - begin));
        m_blockHasLines = true;
    }
    void endBlock() {
        if (m_blockHasLines)
            m_rows.appendRow(QStringView());
    }

private:
    const char16_t* m_data;
    RowSink& m_rows;
    bool m_blockHasLines = false;
};

// Rows of a Windows-1252 document: only the lines that become rows are
// decoded, each into the same reused buffer.
class DecodedRowEmitter {
public:
    DecodedRowEmitter(const char* data, RowSink& rows) : m_data(data), m_rows(rows) {}

    void beginBlock() { m_blockHasLines = false; }
    void addLine(qsizetype begin, qsizetype end) {
        if (end - begin > m_row.capacity()) {
            m_row = QString(end - begin, Qt::Uninitialized);
            preferLargePages(m_row.data(), m_row.size() * qsizetype(sizeof(QChar)));
        }
        m_row.resize(end - begin);
        Windows1252::decodeInto(reinterpret_cast<char16_t*>(m_row.data()), m_data + begin,
                                end - begin);
        m_rows.appendRow(m_row);
        m_blockHasLines = true;
    }
    void endBlock() {
        if (m_blockHasLines)
            m_rows.appendRow(QStringView());
    }

private:
    const char* m_data;
    RowSink& m_rows;
    QString m_row;
    bool m_blockHasLines = false;
};

// Blocks as text: each line of the window followed by CR LF.
class BlockCollector {
public:
    explicit BlockCollector(const char16_t* data) : m_data(data) {}

    void beginBlock() { m_block = QString(); }
    void addLine(qsizetype begin, qsizetype end) {
        m_block.append(QStringView(m_data + begin, end - begin));
        m_block.append(u"\r\n");
    }
    void endBlock() { m_blocks.append(std::move(m_block)); }

    BlockList takeBlocks() { return std::move(m_blocks); }

private:
    const char16_t* m_data;
    QString m_block;
    BlockList m_blocks;
};

} // namespace

ExtractionWindow WindowAboveBelow(qint32 above, qint32 below) {
    return {-std::max(above, 0), std::max(below, 0)};
}

void ExtractRows(const Document& document, ExtractionWindow window, QStringView word,
                 bool matchCase, RowSink& sink) {
    if (document.encoding() == Document::Encoding::Utf16LE) {
        const QStringView text = document.utf16View();
        ViewRowEmitter emitter(text.utf16(), sink);
        LineScan::scanDocument(text.utf16(), text.size(), word, matchCase, window, emitter);
    } else {
        const QByteArray& bytes = document.bytes();
        DecodedRowEmitter emitter(bytes.constData(), sink);
        LineScan::scanDocument(bytes.constData(), bytes.size(), word, matchCase, window, emitter);
    }
}

BlockList ExtractBlocks(QStringView text, ExtractionWindow window, QStringView word,
                        bool matchCase) {
    BlockCollector collector(text.utf16());
    LineScan::scanDocument(text.utf16(), text.size(), word, matchCase, window, collector);
    return collector.takeBlocks();
}

BlockList ExtractEntireLine(const QString& text, const QString& word, bool matchCase) {
    return ExtractBlocks(text, Window::EntireLine, word, matchCase);
}

BlockList ExtractLineAnd1Above(const QString& text, const QString& word, bool matchCase) {
    return ExtractBlocks(text, Window::LineAnd1Above, word, matchCase);
}

BlockList ExtractLineAnd2Above(const QString& text, const QString& word, bool matchCase) {
    return ExtractBlocks(text, Window::LineAnd2Above, word, matchCase);
}

BlockList ExtractLineAnd3Above(const QString& text, const QString& word, bool matchCase) {
    return ExtractBlocks(text, Window::LineAnd3Above, word, matchCase);
}

BlockList ExtractLineAnd3Above1Below(const QString& text, const QString& word, bool matchCase) {
    return ExtractBlocks(text, Window::LineAnd3Above1Below, word, matchCase);
}

BlockList ExtractLineAnd1Above1Below(const QString& text, const QString& word, bool matchCase) {
    return ExtractBlocks(text, Window::LineAnd1Above1Below, word, matchCase);
}

BlockList ExtractLineAnd1Below(const QString& text, const QString& word, bool matchCase) {
    return ExtractBlocks(text, Window::LineAnd1Below, word, matchCase);
}

BlockList ExtractLineAnd2Below(const QString& text, const QString& word, bool matchCase) {
    return ExtractBlocks(text, Window::LineAnd2Below, word, matchCase);
}

BlockList ExtractLineAnd3Below(const QString& text, const QString& word, bool matchCase) {
    return ExtractBlocks(text, Window::LineAnd3Below, word, matchCase);
}

BlockList ExtractLineAndXAboveYBelow(const QString& text, qint32 x, qint32 y, const QString& word,
                                     bool matchCase) {
    return ExtractBlocks(text, WindowAboveBelow(x, y), word, matchCase);
}

BlockList ExtractFirstLineBelow(const QString& text, const QString& word, bool matchCase) {
    return ExtractBlocks(text, Window::FirstLineBelow, word, matchCase);
}

BlockList ExtractSecondLineBelow(const QString& text, const QString& word, bool matchCase) {
    return ExtractBlocks(text, Window::SecondLineBelow, word, matchCase);
}

} // namespace textquarry::ExtractState
