#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace textquarry::ExtractState {

// Receives the rows of one document in results-list order: each line of each
// block, then one empty row after each non-empty block. A row's line is its
// 1-based line number in its document, 0 for the empty row after a block (or
// where lines were not counted).
class RowSink {
public:
    virtual ~RowSink() = default;
    // The rows that follow come from this document.
    virtual void beginDocument(const QString& path) { Q_UNUSED(path); }
    virtual void appendRow(QStringView row, qint64 line) = 0;
    // A row of an 8-bit document as its Windows-1252 bytes. By default it is
    // decoded and handed to appendRow; a sink that keeps or writes bytes can
    // take them as they are.
    virtual void appendWindows1252Row(QByteArrayView row, qint64 line);
    // A row of a UTF-8 document as its bytes (valid UTF-8). By default it is
    // decoded and handed to appendRow.
    virtual void appendUtf8Row(QByteArrayView row, qint64 line);

private:
    QString m_decoded; // reused for every decoded row
};

} // namespace textquarry::ExtractState
