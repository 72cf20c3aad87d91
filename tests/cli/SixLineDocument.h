#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace textquarry::test {

// The six-line document: alpha / key one / (empty) / key two / beta / key three,
// CR LF between lines and none after the last.
inline const QByteArray SixLineDocument("alpha\r\nkey one\r\n\r\nkey two\r\nbeta\r\nkey three");
inline const QStringList SixLines = {
    QStringLiteral("alpha"),   QStringLiteral("key one"), QString(),
    QStringLiteral("key two"), QStringLiteral("beta"),    QStringLiteral("key three")};

// The lines of each block, by their index in SixLines.
using Blocks = QList<QList<int>>;

// The rows the results list gets: every line of every block, then an empty
// row after each non-empty block; nothing for an empty block.
inline QByteArray rowsOf(const Blocks& blocks, char terminator = '\n') {
    QByteArray bytes;
    for (const QList<int>& block : blocks) {
        for (const int line : block)
            bytes += SixLines.at(line).toUtf8() + terminator;
        if (!block.isEmpty())
            bytes += terminator;
    }
    return bytes;
}

} // namespace textquarry::test
