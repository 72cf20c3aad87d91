/*
 * Implements the reference extraction step by step: decode turns file bytes into text, cutLines
 * splits it into lines, lineMatches tests each line against the word, and windowLine turns a
 * window position into nothing or the line followed by CR LF. extract and extractAboveBelow join
 * those window lines into one block per matching line. rowsOf and numberedRows turn blocks back
 * into rows. The twelve named extractors are fixed offset lists over these, all in Windows line
 * format.
 */
#include "ReferenceExtractor.h"

#include <QChar>
#include <QStringDecoder>
#include <algorithm>

namespace Reference {

namespace {

// Each UTF-16 unit is lowered on its own through a one-code-point mapping, so the lowered text
// keeps the length of the original.
QString lowered(const QString& text) {
    QString result;
    for (const QChar character : text)
        result.append(QChar(char16_t(QChar::toLower(char32_t(character.unicode())))));
    return result;
}

// Compares units exactly from position on; the caller must leave at least word.size() units after
// position, which contains ensures.
bool containsAt(const QString& text, const QString& word, qsizetype position) {
    for (qsizetype index = 0; index < word.size(); ++index) {
        if (text[position + index].unicode() != word[index].unicode())
            return false;
    }
    return true;
}

// Tries every start that leaves room for the word; an empty word would match at 0, but lineMatches
// answers that case before calling.
bool contains(const QString& text, const QString& word) {
    for (qsizetype position = 0; position + word.size() <= text.size(); ++position) {
        if (containsAt(text, word, position))
            return true;
    }
    return false;
}

} // namespace

bool isUtf8(const QByteArray& bytes) {
    // Each sequence decoded by the definition: its value must need exactly
    // its length, be no surrogate, and lie within U+10FFFF.
    qsizetype index = 0;
    while (index < bytes.size()) {
        const uchar lead = uchar(bytes[index]);
        int length = 0;
        char32_t value = 0;
        if (lead < 0x80) {
            length = 1;
            value = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            value = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            value = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            value = lead & 0x07;
        } else {
            return false;
        }
        // A lead that promises more bytes than remain, such as a lone C3 at the end, fails here
        // rather than reading past the array.
        if (index + length > bytes.size())
            return false;
        for (int k = 1; k < length; ++k) {
            const uchar next = uchar(bytes[index + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits: C3 A9 gives 0x03, then 0x03 << 6 | 0x29 =
            // 0xE9.
            value = value << 6 | (next & 0x3F);
        }
        // least is indexed by length, so a two-byte form of a value below 0x80, as C0 80 giving 0,
        // is rejected as overlong.
        const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (value < least[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return false;
        index += length;
    }
    return true;
}

QString decode(const QByteArray& bytes, TextFormat format) {
    // A first byte of FF or FE selects little-endian pairs; the leading pair is decoded like any
    // other, and an odd final byte is dropped by the index + 1 test.
    if (!bytes.isEmpty() && (uchar(bytes[0]) == 0xFF || uchar(bytes[0]) == 0xFE)) {
        QString text;
        for (qsizetype index = 0; index + 1 < bytes.size(); index += 2)
            text.append(QChar(char16_t(uchar(bytes[index]) | uchar(bytes[index + 1]) << 8)));
        return text;
    }
    // Windows text never takes the UTF-8 path, and Linux bytes that fail isUtf8 fall through to
    // the single-byte decoding below.
    if (format == TextFormat::Linux && isUtf8(bytes)) {
        // One leading mark is left out; a U+FEFF after it is text.
        const bool marked = bytes.startsWith("\xEF\xBB\xBF");
        // ConvertInitialBom keeps a leading mark as a character, which is why the first mark is
        // sliced off by hand before decoding.
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
        return utf8.decode(QByteArrayView(bytes).sliced(marked ? 3 : 0));
    }
    // Windows-1252: Latin-1 but for 0x80 to 0x9F; the five bytes it leaves
    // undefined stand for themselves.
    static const char16_t High[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString text;
    for (const char byte : bytes) {
        const uchar value = uchar(byte);
        // Bytes outside 0x80 to 0x9F map to the code unit of the same value.
        text.append(QChar(value >= 0x80 && value < 0xA0 ? High[value - 0x80] : char16_t(value)));
    }
    return text;
}

// Empty text gives no lines; any other text gives one more line than it has breaks, so
// "a\r\nb\r\n" cuts into "a", "b" and a final empty line.
QStringList cutLines(const QString& text, TextFormat format) {
    QStringList lines;
    if (text.isEmpty())
        return lines;
    QString line;
    qsizetype position = 0;
    while (position < text.size()) {
        if (format == TextFormat::Linux && text[position] == u'\n') {
            if (line.endsWith(u'\r'))
                line.chop(1);
            lines.append(line);
            line.clear();
            ++position;
            continue;
        }
        // Windows text breaks only at a CR LF pair, so a lone CR or LF stays inside the line; in
        // Linux text a CR LF pair is also consumed here, at its CR.
        if (position + 1 < text.size() && text[position] == u'\r' && text[position + 1] == u'\n') {
            lines.append(line);
            line.clear();
            position += 2;
        } else {
            line.append(text[position]);
            ++position;
        }
    }
    // The text after the last break always becomes a line, even when it is empty.
    lines.append(line);
    return lines;
}

// An empty line never matches, even for an empty word, while any nonempty line matches an empty
// word.
bool lineMatches(const QString& line, const QString& word, bool matchCase) {
    if (line.isEmpty())
        return false;
    if (word.isEmpty())
        return true;
    if (matchCase)
        return contains(line, word);
    return contains(lowered(line), lowered(word));
}

// Empty lines add nothing either, so a block holds only nonempty lines, each ended by CR LF.
QString windowLine(const QStringList& lines, qsizetype index, qsizetype lastIndex) {
    // Any position the list does not hold gives the empty text.
    if (index < 0 || index > lastIndex || index >= lines.size())
        return QString();
    if (lines.at(index).isEmpty())
        return QString();
    return lines.at(index) + QStringLiteral("\r\n");
}

QStringList extract(const QString& text, const QList<int>& offsets, const QString& word,
                    bool matchCase, TextFormat format) {
    const QStringList lines = cutLines(text, format);
    const qsizetype last = lines.size() - 1;
    QStringList blocks;
    for (qsizetype i = 0; i <= last; ++i) {
        if (!lineMatches(lines.at(i), word, matchCase))
            continue;
        QString block;
        for (const int offset : offsets)
            block += windowLine(lines, i + offset, last);
        blocks.append(block);
    }
    return blocks;
}

QStringList extractAboveBelow(const QString& text, qint32 x, qint32 y, const QString& word,
                              bool matchCase, TextFormat format) {
    const QStringList lines = cutLines(text, format);
    const qsizetype last = lines.size() - 1;
    QStringList blocks;
    for (qsizetype i = 0; i <= last; ++i) {
        if (!lineMatches(lines.at(i), word, matchCase))
            continue;
        // Counts beyond the document add nothing; stop at its edges.
        QString above;
        for (qint64 k = qMin<qint64>(x, i); k >= 1; --k)
            above += windowLine(lines, i - k, last);
        QString below;
        // last - i is the number of lines after the match, so a larger y is cut there.
        for (qint64 k = 1; k <= qMin<qint64>(y, last - i); ++k)
            below += windowLine(lines, i + k, last);
        blocks.append(above + windowLine(lines, i, last) + below);
    }
    return blocks;
}

// Blocks are cut as Windows text: "a\r\nb\r\n" gives "a", "b" and one empty row after them, and an
// empty block gives no row.
QStringList rowsOf(const QStringList& blocks) {
    QStringList rows;
    for (const QString& block : blocks)
        rows += cutLines(block);
    return rows;
}

QList<NumberedRow> numberedRows(const QString& text, qint64 first, qint64 last, const QString& word,
                                bool matchCase, TextFormat format) {
    const QStringList lines = cutLines(text, format);
    const qint64 lastIndex = lines.size() - 1;
    QList<NumberedRow> rows;
    for (qint64 i = 0; i <= lastIndex; ++i) {
        if (!lineMatches(lines.at(i), word, matchCase))
            continue;
        bool blockHasLines = false;
        // Only the positions inside the document can hold a line.
        for (qint64 k = std::max(i + first, qint64(0)); k <= std::min(i + last, lastIndex); ++k) {
            if (lines.at(k).isEmpty())
                continue;
            rows.append({lines.at(k), k + 1});
            blockHasLines = true;
        }
        // The empty row numbered 0 closes only a block that produced rows, just as rowsOf gives no
        // row for an empty block.
        if (blockHasLines)
            rows.append({QString(), 0});
    }
    return rows;
}

// Each named extractor is extract with a fixed offset list in Windows format, except the variable
// mode, which goes through extractAboveBelow.
BlockList ExtractEntireLine(const QString& text, const QString& word, bool matchCase) {
    return extract(text, {0}, word, matchCase);
}

BlockList ExtractLineAnd1Above(const QString& text, const QString& word, bool matchCase) {
    return extract(text, {-1, 0}, word, matchCase);
}

BlockList ExtractLineAnd2Above(const QString& text, const QString& word, bool matchCase) {
    return extract(text, {-2, -1, 0}, word, matchCase);
}

BlockList ExtractLineAnd3Above(const QString& text, const QString& word, bool matchCase) {
    return extract(text, {-3, -2, -1, 0}, word, matchCase);
}

BlockList ExtractLineAnd3Above1Below(const QString& text, const QString& word, bool matchCase) {
    return extract(text, {-3, -2, -1, 0, 1}, word, matchCase);
}

BlockList ExtractLineAnd1Above1Below(const QString& text, const QString& word, bool matchCase) {
    return extract(text, {-1, 0, 1}, word, matchCase);
}

BlockList ExtractLineAnd1Below(const QString& text, const QString& word, bool matchCase) {
    return extract(text, {0, 1}, word, matchCase);
}

BlockList ExtractLineAnd2Below(const QString& text, const QString& word, bool matchCase) {
    return extract(text, {0, 1, 2}, word, matchCase);
}

BlockList ExtractLineAnd3Below(const QString& text, const QString& word, bool matchCase) {
    return extract(text, {0, 1, 2, 3}, word, matchCase);
}

BlockList ExtractLineAndXAboveYBelow(const QString& text, qint32 x, qint32 y, const QString& word,
                                     bool matchCase) {
    return extractAboveBelow(text, x, y, word, matchCase);
}

// The below-only modes leave out offset 0, so their blocks do not contain the matching line
// itself.
BlockList ExtractFirstLineBelow(const QString& text, const QString& word, bool matchCase) {
    return extract(text, {1}, word, matchCase);
}

BlockList ExtractSecondLineBelow(const QString& text, const QString& word, bool matchCase) {
    return extract(text, {2}, word, matchCase);
}

} // namespace Reference
