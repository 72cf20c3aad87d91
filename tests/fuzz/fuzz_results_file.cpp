// Writes arbitrary rows as the results file and reads the bytes back: every
// ticked row, with its padding, must be there exactly. The input makes the
// list: its first byte the text format (top bit set for Linux text) and how
// many columns, then the headers, then rows with a check mark, the item's
// text (some through the 8-bit store) and some sub-items. Texts may hold any
// UTF-16 unit: the byte-order mark, characters Windows-1252 has no byte for,
// surrogates, alone or in pairs, tabs and line ends.
//
// Bits 3 and 4 of a row's flags both set make its item long: its text is
// repeated to 1 + the flags' top three bits times 80 KiB characters (80 to
// 640 KiB), far above the store's first buffer and up to buffers of their
// own, and written in several pieces. Every ticked row is padded to the
// longest, so a list with a long row keeps to its first eight rows.
//
// What the file must hold: the header line and one line per ticked row, in
// order; each cell padded with blanks to its column's width (the longest
// text of the column over the header and every row, ticked or not, in
// UTF-16 units) and followed by a tab.
//
// In Windows text each line ends in CR LF. The file is Windows-1252 unless
// some character other than U+FEFF has no byte there; it is then UTF-16
// little-endian behind FF FE. An 8-bit file leaves U+FEFF out and pads the
// cell for it, so the columns stay straight.
//
// In Linux text each line ends in LF alone, and the whole file is valid
// UTF-8, without a byte-order mark, of exactly that text: a pair of
// surrogates is its one character, even where a long text is cut into
// pieces; a lone surrogate is U+FFFD; U+FEFF is left out and its cell
// padded for it, as in an 8-bit file.

#include "engine/rows/RowTable.h"
#include "engine/save/ResultsFileWriter.h"
#include "engine/text/TextFormat.h"
#include "engine/text/Windows1252.h"

#include <QByteArray>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace textquarry;

namespace {

constexpr char16_t ByteOrderMark = 0xFEFF;

// Takes the input byte by byte; past its end every byte is 0.
class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    std::uint8_t byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    bool atEnd() const { return m_at >= m_size; }

    // A text of up to 40 units. Most bytes are the character of the same
    // value; a few stand for the units that matter most, and 0xF0 and up
    // take the next two bytes as any unit at all.
    QString text() {
        static constexpr char16_t Special[] = {ByteOrderMark,
                                               0x20AC /* € has a byte */,
                                               0x4E2D /* none */,
                                               0xD800,
                                               0xDC00,
                                               0xFFFD,
                                               u'\t',
                                               u'\r',
                                               u'\n',
                                               0x0081 /* undefined byte */,
                                               0x2028,
                                               0x0152,
                                               0x00FF,
                                               0x0000,
                                               0xFFFF,
                                               ByteOrderMark};
        const int length = byte() % 41;
        QString text;
        for (int i = 0; i < length && !atEnd(); ++i) {
            const std::uint8_t b = byte();
            if (b < 0xE0)
                text.append(QChar(char16_t(b)));
            else if (b < 0xF0)
                text.append(QChar(Special[b - 0xE0]));
            else
                text.append(QChar(char16_t(byte() | (byte() << 8))));
        }
        return text;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

[[noreturn]] void fail(const char* what, qsizetype where) {
    std::fprintf(stderr, "results file: %s (at %lld)\n", what, static_cast<long long>(where));
    std::abort();
}

constexpr qsizetype LongUnit = qsizetype(80) * 1024;
constexpr qsizetype RowsWithLongRow = 8;

// The length a row's flags ask its item to be repeated to, 0 for none.
qsizetype longLength(std::uint8_t flags) {
    return (flags & 0x18) == 0x18 ? (1 + (flags >> 5)) * LongUnit : 0;
}

// A text repeated until it is at least minLength long.
template <class Text> Text lengthened(const Text& text, qsizetype minLength) {
    if (text.isEmpty() || text.size() >= minLength)
        return text;
    return text.repeated((minLength + text.size() - 1) / text.size());
}

// Appends a row's item, as text or (one time in four) as the Windows-1252
// bytes of an 8-bit document, at least minLength long where it holds
// anything; gives the text it stands for.
QString storeItem(RowTable& list, FuzzInput& input, qsizetype minLength) {
    if (input.byte() % 4 != 0) {
        const QString text = lengthened(input.text(), minLength);
        list.appendItem(text);
        return text;
    }
    QByteArray bytes;
    const int length = input.byte() % 41;
    for (int i = 0; i < length && !input.atEnd(); ++i)
        bytes.append(char(input.byte()));
    bytes = lengthened(bytes, minLength);
    list.appendWindows1252Row(bytes, 0);
    return Windows1252::decode(bytes);
}

// A text as Linux text writes it: a lone surrogate as U+FFFD, U+FEFF left
// out, everything else (a pair of surrogates too) as it stands.
QString linuxText(const QString& text) {
    QString kept;
    kept.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            kept.append(c);
            kept.append(text.at(++i));
        } else if (c.isSurrogate()) {
            kept.append(QChar(0xFFFD));
        } else if (c.unicode() != ByteOrderMark) {
            kept.append(c);
        }
    }
    return kept;
}

enum class Encoding { Windows1252, Utf16LE, Utf8 };

// Reads the written file cell by cell, each cell being exactly its column's
// width, and compares it with what the list holds. A UTF-8 file is decoded
// whole first (a leading mark kept as U+FEFF, so that it shows); its places
// are then counted in UTF-16 units of that text.
class FileReader {
public:
    FileReader(const QByteArray& bytes, Encoding encoding) : m_bytes(bytes), m_encoding(encoding) {
        if (m_encoding == Encoding::Utf16LE) {
            if (!m_bytes.startsWith("\xFF\xFE"))
                fail("UTF-16 file without its byte-order mark", 0);
            m_at = 2;
        } else if (m_encoding == Encoding::Utf8) {
            QStringDecoder decoder(QStringDecoder::Utf8,
                                   QStringDecoder::Flag::Stateless |
                                       QStringDecoder::Flag::ConvertInitialBom);
            m_text = decoder(m_bytes);
            if (decoder.hasError())
                fail("the file is not valid UTF-8", 0);
        }
    }
    // The text as the file must hold it.
    QString expected(const QString& text) const {
        switch (m_encoding) {
        case Encoding::Utf16LE:
            return text;
        case Encoding::Utf8:
            return linuxText(text);
        case Encoding::Windows1252:
            break;
        }
        QString kept = text;
        kept.remove(QChar(ByteOrderMark));
        return kept;
    }
    void expectCell(const QString& text, qsizetype width) {
        const QString kept = expected(text);
        const QString wanted = kept + QString(width - kept.size(), u' ');
        for (const QChar c : wanted)
            expectUnit(c.unicode(), "a cell differs");
        expectUnit(u'\t', "a cell is not followed by a tab");
    }
    void expectLineEnd() {
        if (m_encoding == Encoding::Utf8) {
            expectUnit(u'\n', "a line does not end in LF");
            return;
        }
        expectUnit(u'\r', "a line does not end in CR LF");
        expectUnit(u'\n', "a line does not end in CR LF");
    }
    void expectEnd() const {
        if (m_at != (m_encoding == Encoding::Utf8 ? m_text.size() : m_bytes.size()))
            fail("the file goes on after its last line", m_at);
    }

private:
    void expectUnit(char16_t wanted, const char* what) {
        switch (m_encoding) {
        case Encoding::Utf8:
            if (m_at + 1 > m_text.size())
                fail("the file ends early", m_at);
            if (m_text.at(m_at).unicode() != wanted)
                fail(what, m_at);
            m_at += 1;
            return;
        case Encoding::Utf16LE: {
            if (m_at + 2 > m_bytes.size())
                fail("the file ends early", m_at);
            const auto low = static_cast<unsigned char>(m_bytes.at(m_at));
            const auto high = static_cast<unsigned char>(m_bytes.at(m_at + 1));
            if (char16_t(low | (high << 8)) != wanted)
                fail(what, m_at);
            m_at += 2;
            return;
        }
        case Encoding::Windows1252:
            break;
        }
        if (m_at + 1 > m_bytes.size())
            fail("the file ends early", m_at);
        const std::optional<char> byte = Windows1252::encodeUnit(wanted);
        if (!byte)
            fail("an 8-bit file was chosen for a character without a byte", m_at);
        if (m_bytes.at(m_at) != *byte)
            fail(what, m_at);
        m_at += 1;
    }

    const QByteArray& m_bytes;
    Encoding m_encoding;
    QString m_text; // a UTF-8 file's text
    qsizetype m_at = 0;
};

bool needsUnicode(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() != ByteOrderMark && !Windows1252::encodeUnit(c.unicode()))
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    // The first byte's top bit chooses Linux text, the rest how many columns;
    // every saved input in Windows text has the top bit clear.
    const std::uint8_t layout = input.byte();
    const TextFormat format = layout & 0x80 ? TextFormat::Linux : TextFormat::Windows;
    const int columns = 1 + (layout & 0x7F) % 3;
    QStringList headers;
    for (int c = 0; c < columns; ++c)
        headers.append(input.text());

    // The list, and the same texts kept aside as the expectation.
    RowTable list(headers);
    QList<QStringList> cells;
    QList<bool> ticks;
    bool hasLongRow = false;
    while (!input.atEnd() && cells.size() < (hasLongRow ? RowsWithLongRow : 64)) {
        const std::uint8_t flags = input.byte();
        const qsizetype minLength = cells.size() < RowsWithLongRow ? longLength(flags) : 0;
        hasLongRow = hasLongRow || minLength > 0;
        QStringList row{storeItem(list, input, minLength)};
        const int position = list.itemCount();
        for (int subItem = 1; subItem < columns; ++subItem) {
            // A sub-item never set reads as the empty text.
            row.append((flags >> subItem) & 1 ? input.text() : QString());
            if (!row.last().isEmpty())
                list.setSubItemText(position, subItem, row.last());
        }
        list.setItemChecked(position, flags & 1);
        cells.append(row);
        ticks.append(flags & 1);
    }

    QList<qsizetype> widths;
    bool utf16 = false;
    for (int c = 0; c < columns; ++c) {
        qsizetype width = headers.at(c).size();
        utf16 = utf16 || needsUnicode(headers.at(c));
        for (const QStringList& row : std::as_const(cells)) {
            width = std::max(width, row.at(c).size());
            utf16 = utf16 || needsUnicode(row.at(c));
        }
        widths.append(width);
    }

    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("results.txt"));
    const SaveOutcome outcome = WriteResultsFile(list, path, {}, format);
    if (!outcome.written())
        fail(qPrintable(outcome.failures.first().cause), 0);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail("the file was not written", 0);
    const QByteArray bytes = file.readAll();

    const Encoding encoding = format == TextFormat::Linux ? Encoding::Utf8
                              : utf16                     ? Encoding::Utf16LE
                                                          : Encoding::Windows1252;
    FileReader reader(bytes, encoding);
    for (int c = 0; c < columns; ++c)
        reader.expectCell(headers.at(c), widths.at(c));
    reader.expectLineEnd();
    for (qsizetype r = 0; r < cells.size(); ++r) {
        if (!ticks.at(r))
            continue;
        for (int c = 0; c < columns; ++c)
            reader.expectCell(cells.at(r).at(c), widths.at(c));
        reader.expectLineEnd();
    }
    reader.expectEnd();
    return 0;
}
