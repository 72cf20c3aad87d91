#pragma once

// Files and consumers for the parallel search's tests: documents whose words
// tell their version, a consumer that records what it heard, and the rows the
// reference extractor finds.
#include "engine/search/ParallelSearch.h"
#include "engine/text/DocumentReader.h"
#include "support/FaultyFiles.h"
#include "support/ReferenceExtractor.h"
#include "support/RowList.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <new>

namespace textquarry::test {

using Reference::NumberedRow;

// What a consumer heard of one file.
struct HeardFile {
    QString path;
    QList<int> stretches; // the parts taken, in order
    QList<NumberedRow> rows;
    QStringList endings; // "done" or the failure, once per endFile
};

// Records every file as the search hands it over; may refuse a part.
class RecordingConsumer final : public FileResults {
public:
    QList<HeardFile> files;
    // Throws when this part of this file comes: a Failure, or out of memory.
    QString refusePath;
    int refuseStretch = -1;
    bool refuseWithOutOfMemory = false;

    void beginFile(const SearchedFile& file) override {
        files.append({file.path, {}, {}, {}});
        m_rows = test::NumberedRows();
    }
    void takePart(SearchedPart& part) override {
        if (files.last().path == refusePath && part.stretch == refuseStretch) {
            if (refuseWithOutOfMemory)
                throw std::bad_alloc();
            throwFailure("refused by the consumer");
        }
        files.last().stretches.append(part.stretch);
        part.replayRows(m_rows);
        files.last().rows = m_rows.rows;
    }
    void endFile(const SearchedFile& file, const std::optional<QString>& failure) override {
        QVERIFY(file.path == files.last().path);
        files.last().endings.append(failure.value_or(QStringLiteral("done")));
    }

private:
    test::NumberedRows m_rows;
};

inline constexpr qint64 StretchBytes = 500;

// Lines of about 20 bytes, every seventh with the word; the words of the
// lines tell which version of the file they come from.
inline QByteArray document(int lines, const QByteArray& version = "old") {
    QByteArray text;
    for (int line = 0; line < lines; ++line)
        text += (line % 7 == 3 ? "Zorvan " : "plain  ") + version + ' ' +
                QByteArray::number(line).rightJustified(6, '0') + "\r\n";
    return text;
}

inline QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

inline SearchOptions searchOptions() {
    SearchOptions options;
    options.word = QStringLiteral("Zorvan");
    options.matchCase = true;
    options.countLines = true;
    options.window = ExtractState::Window::LineAnd1Above1Below;
    return options;
}

inline QList<NumberedRow> expectedRows(const QByteArray& bytes) {
    const SearchOptions options = searchOptions();
    return Reference::numberedRows(Document(Document::Encoding::Windows1252, bytes).text(),
                                   options.window.first, options.window.last, options.word,
                                   options.matchCase);
}

inline SearchBuffers smallBuffers(const std::shared_ptr<FileOpener>& files) {
    SearchBuffers settings;
    settings.bufferBytes = 64;
    settings.stretchBytes = StretchBytes;
    settings.files = files;
    return settings;
}

inline QList<HeardFile> searchAll(const QStringList& paths, int workers,
                                  const std::shared_ptr<FileOpener>& files,
                                  RecordingConsumer& consumer) {
    ParallelSearch search(workers, smallBuffers(files));
    for (const QString& path : paths)
        search.add(path, searchOptions());
    while (search.takeFile(consumer)) {
    }
    return consumer.files;
}

} // namespace textquarry::test
