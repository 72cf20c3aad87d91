#include "LabelledRows.h"

#include <QDir>

namespace textquarry::cli {

namespace {

// Escapes UTF-8 text for a JSON string, from position from on.
void escapeJson(QByteArray& text, qsizetype from) {
    static constexpr char Hex[] = "0123456789abcdef";
    QByteArray escaped;
    for (qsizetype index = from; index < text.size(); ++index) {
        const auto byte = static_cast<unsigned char>(text.at(index));
        if (byte >= 0x20 && byte != '"' && byte != '\\') {
            escaped.append(char(byte));
            continue;
        }
        escaped.append('\\');
        switch (byte) {
        case '"':
        case '\\':
            escaped.append(char(byte));
            break;
        case '\n':
            escaped.append('n');
            break;
        case '\r':
            escaped.append('r');
            break;
        case '\t':
            escaped.append('t');
            break;
        default:
            escaped.append("u00");
            escaped.append(Hex[byte >> 4]);
            escaped.append(Hex[byte & 0xF]);
        }
    }
    text.truncate(from);
    text.append(escaped);
}

} // namespace

LabelledRows::LabelledRows(Utf8Rows& output, Labels labels, char terminator)
    : m_output(output), m_labels(labels), m_terminator(labels.json ? '\n' : terminator) {
    if (m_labels.json)
        m_labels.marks = nullptr;
}

void LabelledRows::beginDocument(const QString& path) {
    m_path.clear();
    Utf8Rows::appendUtf8(m_path, QDir::toNativeSeparators(path));
    if (m_labels.json)
        escapeJson(m_path, 0);
}

void LabelledRows::startRow(qint64 line, bool lineRow) {
    m_row.clear();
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
    m_textStart = m_row.size();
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
    if (m_labels.json) {
        escapeJson(m_row, m_textStart);
        m_row.append("\"}");
    }
    m_row.append(m_terminator);
    m_output.appendText(m_row, 1);
}

// Only the row after a block is empty: every other row holds a line.
void LabelledRows::appendRow(QStringView row, qint64 line) {
    startRow(line, !row.isEmpty());
    if (m_labels.marks)
        m_labels.marks->appendMarked(m_row, row);
    else
        Utf8Rows::appendUtf8(m_row, row);
    endRow();
}

void LabelledRows::appendWindows1252Row(QByteArrayView row, qint64 line) {
    startRow(line, !row.isEmpty());
    if (m_labels.marks)
        m_labels.marks->appendMarked(m_row, row);
    else
        Utf8Rows::appendUtf8(m_row, row);
    endRow();
}

} // namespace textquarry::cli
