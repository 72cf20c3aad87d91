#include "LabelledRows.h"

#include <QDir>
#include <algorithm>

namespace textquarry::cli {

namespace {

// A row's text goes out in pieces of this many characters at most, so that
// printing a row takes no more memory than a piece, however long the row.
constexpr qsizetype PieceLength = qsizetype(1) << 16;

// Appends UTF-8 text escaped for a JSON string.
void appendJsonEscaped(QByteArray& out, QByteArrayView utf8) {
    static constexpr char Hex[] = "0123456789abcdef";
    qsizetype plainFrom = 0;
    for (qsizetype index = 0; index < utf8.size(); ++index) {
        const auto byte = static_cast<unsigned char>(utf8[index]);
        if (byte >= 0x20 && byte != '"' && byte != '\\')
            continue;
        out.append(utf8.sliced(plainFrom, index - plainFrom));
        plainFrom = index + 1;
        out.append('\\');
        switch (byte) {
        case '"':
        case '\\':
            out.append(char(byte));
            break;
        case '\n':
            out.append('n');
            break;
        case '\r':
            out.append('r');
            break;
        case '\t':
            out.append('t');
            break;
        default:
            out.append("u00");
            out.append(Hex[byte >> 4]);
            out.append(Hex[byte & 0xF]);
        }
    }
    out.append(utf8.sliced(plainFrom));
}

} // namespace

LabelledRows::LabelledRows(Utf8Rows& output, Labels labels, char terminator)
    : m_output(output), m_labels(labels), m_terminator(labels.json ? '\n' : terminator) {
    if (m_labels.json)
        m_labels.marks = nullptr;
}

void LabelledRows::beginDocument(const QString& path) {
    m_path.clear();
    m_utf8.resize(0);
    Utf8Rows::appendUtf8(m_utf8, QDir::toNativeSeparators(path));
    if (m_labels.json)
        appendJsonEscaped(m_path, m_utf8);
    else
        m_path = m_utf8;
}

void LabelledRows::startRow(qint64 line, bool lineRow) {
    m_row.resize(0);
    if (m_labels.json) {
        m_row.append("{\"file\": \"").append(m_path).append("\", \"line\": ");
        m_row.append(line > 0 ? QByteArray::number(line) : QByteArrayLiteral("null"));
        m_row.append(", \"text\": \"");
    } else if (lineRow) {
        if (m_labels.fileName)
            appendLabel(m_path, Colour::Path);
        if (m_labels.lineNumber)
            appendLabel(QByteArray::number(line), Colour::LineNumber);
    }
}

template <class Text> void LabelledRows::appendPiece(Text piece) {
    if (m_labels.json) {
        m_utf8.resize(0);
        Utf8Rows::appendUtf8(m_utf8, piece);
        appendJsonEscaped(m_row, m_utf8);
    } else {
        Utf8Rows::appendUtf8(m_row, piece);
    }
    if (m_row.size() >= PieceLength) {
        m_output.appendText(m_row, 0);
        m_row.resize(0);
    }
}

void LabelledRows::appendLabel(QByteArrayView label, const char* colour) {
    if (!m_labels.marks) {
        m_row.append(label).append(':');
        return;
    }
    m_row.append(colour).append(label).append(Colour::End);
    m_row.append(Colour::Separator).append(':').append(Colour::End);
}

void LabelledRows::endRow() {
    if (m_labels.json)
        m_row.append("\"}");
    m_row.append(m_terminator);
    m_output.appendText(m_row, 1);
}

// Only the row after a block is empty: every other row holds a line.
void LabelledRows::appendRow(QStringView row, qint64 line) {
    startRow(line, !row.isEmpty());
    // Marks need the whole row, so that a word across two pieces is found.
    if (m_labels.marks) {
        m_labels.marks->appendMarked(m_row, row);
        row = {};
    }
    while (!row.isEmpty()) {
        qsizetype take = std::min(row.size(), PieceLength);
        // A piece never ends between the two halves of a surrogate pair.
        if (take < row.size() && row.at(take - 1).isHighSurrogate())
            --take;
        appendPiece(row.first(take));
        row = row.sliced(take);
    }
    endRow();
}

void LabelledRows::appendWindows1252Row(QByteArrayView row, qint64 line) {
    startRow(line, !row.isEmpty());
    if (m_labels.marks) {
        m_labels.marks->appendMarked(m_row, row);
        row = {};
    }
    for (qsizetype from = 0; from < row.size(); from += PieceLength)
        appendPiece(row.sliced(from, std::min(PieceLength, row.size() - from)));
    endRow();
}

} // namespace textquarry::cli
