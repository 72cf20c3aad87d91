#include "ResultsFileWriter.h"

#include "ResultsFile.h"
#include "ResultsText.h"
#include "engine/system/DiskCalls.h"
#include "engine/system/Failure.h"
#include "engine/text/Windows1252.h"

#include <QIODevice>
#include <exception>
#include <new>
#include <optional>

namespace textquarry {
namespace {

const QString BadFileName = QStringLiteral("Bad file name or number");

// Where the text goes: a results file at a path, or a device.
class Destination : public ResultsTextSink {
public:
    virtual void open() = 0;          // throws Failure
    virtual void finishWriting() = 0; // throws Failure
    virtual void close() = 0;         // throws Failure
    // A failure that is none of the destination's own: nothing more is
    // written, and a file keeps its old content.
    virtual void abandon(const QString& cause) = 0;
};

class FileDestination final : public Destination {
public:
    FileDestination(const QString& path, DiskCalls& disk, qint64 expectedSize)
        : m_file(path, disk, expectedSize) {}
    void write(QByteArrayView bytes) override { m_file.write(bytes); }
    void open() override { m_file.open(); }
    void finishWriting() override { m_file.finishWriting(); }
    void close() override { m_file.close(); }
    void abandon(const QString& cause) override { m_file.abandon(cause); }

private:
    ResultsFile m_file;
};

class DeviceDestination final : public Destination {
public:
    explicit DeviceDestination(QIODevice& device) : m_device(device) {}
    void write(QByteArrayView bytes) override {
        if (m_failure || !m_device.isWritable())
            return;
        for (qsizetype done = 0; done < bytes.size();) {
            const qint64 written = m_device.write(bytes.data() + done, bytes.size() - done);
            if (written <= 0) {
                abandon(m_device.errorString().isEmpty() ? QStringLiteral("Write failed")
                                                         : m_device.errorString());
                return;
            }
            done += written;
        }
    }
    void open() override {
        if (!m_device.isWritable())
            throwFailure(BadFileName);
    }
    void finishWriting() override {
        if (!m_device.isWritable())
            throwFailure(BadFileName);
        if (m_failure)
            throwFailure(*m_failure);
    }
    void close() override {}
    void abandon(const QString& cause) override {
        if (!m_failure)
            m_failure = cause;
    }

private:
    QIODevice& m_device;
    std::optional<QString> m_failure;
};

// Blanks up to the column's width, then a tab. The blanks make up for what
// was written, so a byte-order mark left out of 8-bit text keeps the column
// straight; a text longer than its column gets no blanks.
void endCell(ResultsText& text, qsizetype written, qsizetype length, qsizetype width) {
    if (width >= length)
        text.appendBlanks(width - written);
    text.appendTab();
}

// Counts how many more bytes than characters the cells take in UTF-8.
class Utf8Extra final : public CellTextOut {
public:
    qsizetype append(QStringView text) override {
        bytes += ResultsText::utf8ExtraBytes(text);
        return text.size();
    }
    qsizetype appendWindows1252(QByteArrayView text) override {
        bytes += ResultsText::utf8ExtraBytes(text);
        return text.size();
    }
    qint64 bytes = 0;
};

// The widths of the columns, and whether any text needs Unicode; in Linux
// text, how many more bytes than characters the written cells take.
struct Layout {
    TextFormat format = TextFormat::Windows;
    QList<qsizetype> widths;
    bool needsUnicode = false;
    qint64 utf8ExtraBytes = 0;

    ResultsText::Encoding encoding() const {
        if (format == TextFormat::Linux)
            return ResultsText::Encoding::Utf8;
        return needsUnicode ? ResultsText::Encoding::Utf16LE : ResultsText::Encoding::Windows1252;
    }
};

Layout layoutOf(const ReportList& list, const SaveHooks& hooks, TextFormat format) {
    Layout layout;
    layout.format = format;
    Utf8Extra extra;
    const int columns = list.columnCount();
    const int rows = list.itemCount();
    for (int column = 1; column <= columns; ++column) {
        const QString header = list.columnHeader(column);
        layout.needsUnicode = layout.needsUnicode || Windows1252::needsUnicode(header);
        if (format == TextFormat::Linux)
            extra.append(header);
        qsizetype width = header.size();
        for (int row = 1; row <= rows; ++row) {
            if (hooks.pause)
                hooks.pause();
            if (format == TextFormat::Linux) {
                if (list.itemChecked(row))
                    list.appendCellTo(row, column, extra);
            } else {
                layout.needsUnicode = layout.needsUnicode || list.cellNeedsUnicode(row, column);
            }
            width = std::max(width, list.cellLength(row, column));
        }
        layout.widths.append(width);
    }
    layout.utf8ExtraBytes = extra.bytes;
    return layout;
}

// The file's length in bytes, known once the widths are: the header line and
// one line per ticked row, each holding every column's width in characters,
// a tab after each, and CR LF (LF in Linux text, its characters in UTF-8).
qint64 fileSizeOf(const ReportList& list, const Layout& layout) {
    qint64 lines = 1;
    const int rows = list.itemCount();
    for (int row = 1; row <= rows; ++row)
        lines += list.itemChecked(row) ? 1 : 0;
    const bool linuxText = layout.format == TextFormat::Linux;
    qint64 lineCharacters = linuxText ? 1 : 2;
    for (const qsizetype width : layout.widths)
        lineCharacters += width + 1;
    const qint64 characters = lines * lineCharacters;
    if (linuxText)
        return characters + layout.utf8ExtraBytes;
    return layout.needsUnicode ? 2 + 2 * characters : characters;
}

// The header line and the ticked rows, through the text into the
// destination.
void writeTable(const ReportList& list, const Layout& layout, ResultsText& text,
                const SaveHooks& hooks) {
    const int columns = int(layout.widths.size());
    for (int column = 1; column <= columns; ++column) {
        if (hooks.pause)
            hooks.pause();
        const QString header = list.columnHeader(column);
        endCell(text, text.append(header), header.size(), layout.widths.at(column - 1));
    }
    text.appendLineEnd();
    const int rows = list.itemCount();
    for (int row = 1; row <= rows; ++row) {
        if (hooks.pause)
            hooks.pause();
        if (!list.itemChecked(row))
            continue;
        for (int column = 1; column <= columns; ++column) {
            if (hooks.pause)
                hooks.pause();
            endCell(text, list.appendCellTo(row, column, text), list.cellLength(row, column),
                    layout.widths.at(column - 1));
        }
        text.appendLineEnd();
    }
}

template <class Step> void attempt(SaveOutcome& outcome, SaveStep step, Step&& body) {
    try {
        body();
    } catch (const Failure& failure) {
        outcome.failures.append({step, failure.description()});
    }
}

SaveOutcome save(const ReportList& list, Destination& destination, const Layout& layout,
                 const SaveHooks& hooks) {
    SaveOutcome outcome;
    ResultsText text(layout.encoding(), destination);
    // Memory that runs out, or a list that cannot be read, is one failure
    // of the write: nothing more goes out and the old file is kept.
    try {
        writeTable(list, layout, text, hooks);
    } catch (const std::bad_alloc&) {
        destination.abandon(QStringLiteral("Out of memory"));
    } catch (const Failure& failure) {
        destination.abandon(failure.description());
    }
    attempt(outcome, SaveStep::Open, [&] { destination.open(); });
    attempt(outcome, SaveStep::Write, [&] {
        text.finish();
        destination.finishWriting();
    });
    attempt(outcome, SaveStep::Close, [&] { destination.close(); });
    return outcome;
}

// A list that cannot be read for its layout is written not at all.
template <class Write>
SaveOutcome withLayout(const ReportList& list, const SaveHooks& hooks, TextFormat format,
                       Write&& write) {
    std::optional<Layout> layout;
    try {
        layout = layoutOf(list, hooks, format);
    } catch (const std::bad_alloc&) {
        return {{{SaveStep::Write, QStringLiteral("Out of memory")}}};
    } catch (const Failure& failure) {
        return {{{SaveStep::Write, failure.description()}}};
    }
    return write(*layout);
}

} // namespace

SaveOutcome WriteResultsFile(const ReportList& list, const QString& path, const SaveHooks& hooks,
                             TextFormat format) {
    return withLayout(list, hooks, format, [&](const Layout& layout) {
        DiskCalls systemCalls;
        FileDestination file(path, hooks.disk ? *hooks.disk : systemCalls,
                             fileSizeOf(list, layout));
        return save(list, file, layout, hooks);
    });
}

SaveOutcome WriteResultsText(const ReportList& list, QIODevice& device, const SaveHooks& hooks,
                             TextFormat format) {
    return withLayout(list, hooks, format, [&](const Layout& layout) {
        DeviceDestination destination(device);
        return save(list, destination, layout, hooks);
    });
}

} // namespace textquarry
