#pragma once

#include "Extractors.h"

#include <QByteArray>
#include <vector>

namespace textquarry {

// The rows one piece of a search found, kept compactly until they reach their
// list or output: all text in one buffer (Windows-1252 bytes or UTF-16 units,
// as the document held them), a small record per row.
class RowBatch final : public ExtractState::RowSink {
public:
    void appendRow(QStringView row, qint64 line) override;
    void appendWindows1252Row(QByteArrayView row, qint64 line) override;

    // Hands every row to the sink in order, each line number (if any) moved
    // on by lineOffset.
    void replay(ExtractState::RowSink& sink, qint64 lineOffset) const;

    qsizetype rowCount() const { return qsizetype(m_rows.size()); }
    qsizetype textBytes() const { return m_used; }

private:
    struct Row {
        qsizetype offset;
        qsizetype length; // in units
        qint64 line;
        bool wide;
    };
    char* room(qsizetype bytes);

    QByteArray m_text;
    qsizetype m_used = 0;
    std::vector<Row> m_rows;
};

} // namespace textquarry
