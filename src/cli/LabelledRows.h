#pragma once

#include "WordMarks.h"
#include "engine/rows/Utf8Rows.h"

#include <QByteArray>

namespace textquarry::cli {

// Prints rows with where they came from: grep's "PATH:LINE:" before each line
// row (the empty row after a block stays empty), or each row as a JSON object
// on a line of its own, {"file": PATH, "line": N, "text": ROW}, with "line"
// null for the empty row after a block. With marks, the search word in each
// row and the labels before it are coloured (never in JSON).
class LabelledRows final : public ExtractState::RowSink {
public:
    struct Labels {
        bool fileName = false;
        bool lineNumber = false;
        bool json = false;
        const WordMarks* marks = nullptr;
    };

    LabelledRows(Utf8Rows& output, Labels labels, char terminator);

    void beginDocument(const QString& path) override;
    void appendRow(QStringView row, qint64 line) override;
    void appendWindows1252Row(QByteArrayView row, qint64 line) override;

private:
    void startRow(qint64 line, bool lineRow);
    template <class Text> void appendPiece(Text piece);
    void appendLabel(QByteArrayView label, const char* colour);
    void endRow();

    Utf8Rows& m_output;
    Labels m_labels;
    char m_terminator;
    QByteArray m_path; // as UTF-8, escaped for JSON where it goes there
    QByteArray m_row;  // the row being made, reused; a long row goes out in pieces
    QByteArray m_utf8; // a piece of text before it is escaped, reused
};

} // namespace textquarry::cli
