// The parallel search as its consumers see it: every file whole and in the
// order it was added, a failure that ends its file at the failing stretch and
// is told once, and every stretch of a file read through the one handle
// opened for it, whatever happens to its path meanwhile.
#include "ParallelSearchTesting.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <chrono>
#include <new>
#include <numeric>
#include <sys/stat.h>
#include <thread>

using namespace textquarry;
using namespace textquarry::test;

// Each test drives ParallelSearch on real temporary files, recording what a consumer hears for
// each file.
class ParallelSearchTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void filesComeWholeAndInOrder_data();
    void filesComeWholeAndInOrder();
    void aFailureEndsItsFileOnly_data();
    void aFailureEndsItsFileOnly();
    void aFileIsReadAsItWasOpened_data();
    void aFileIsReadAsItWasOpened();
    void aNulNearTheStartIsTold_data();
    void aNulNearTheStartIsTold();
    void aFileSearchedAsUtf8ComesOnlyOnceAllOfItIs_data();
    void aFileSearchedAsUtf8ComesOnlyOnceAllOfItIs();
};

void ParallelSearchTest::filesComeWholeAndInOrder_data() {
    QTest::addColumn<int>("workers");
    QTest::addColumn<quint32>("seed");
    // Each row uses its own seed, so the file sizes differ from row to row.
    QTest::newRow("one worker") << 1 << 1u;
    QTest::newRow("two workers") << 2 << 2u;
    QTest::newRow("more workers than cores") << 5 << 3u;
}

void ParallelSearchTest::filesComeWholeAndInOrder() {
    QFETCH(int, workers);
    QFETCH(quint32, seed);
    QTemporaryDir dir;
    QRandomGenerator random(seed);
    QStringList paths;
    QList<QByteArray> contents;
    // Small files taken together, large ones in many stretches, a missing
    // and an empty one among them.
    for (int index = 0; index < 60; ++index) {
        const QString name = QStringLiteral("f%1.txt").arg(index);
        // Indices 5, 22, 39 and 56 are only named, never written, so these paths are missing.
        if (index % 17 == 5) {
            paths << dir.filePath(name);
            contents << QByteArray();
            continue;
        }
        // Indices 7, 30 and 53 are written empty. Every fifth index gets a document of up to 399
        // lines, and the rest stay under 20.
        const QByteArray bytes =
            index % 23 == 7 ? QByteArray() : document(random.bounded(index % 5 == 0 ? 400 : 20));
        paths << writeFile(dir, name, bytes);
        contents << (bytes.isEmpty() && index % 23 == 7 ? QByteArray("empty file") : bytes);
    }

    RecordingConsumer consumer;
    // No FaultyFiles is given, so every file should be read without injected faults.
    const QList<HeardFile> heard = searchAll(paths, workers, nullptr, consumer);

    // Missing and empty files still get one entry each, in the order they were added.
    QCOMPARE(heard.size(), paths.size());
    for (qsizetype index = 0; index < paths.size(); ++index) {
        const HeardFile& file = heard.at(index);
        QCOMPARE(file.path, paths.at(index));
        QCOMPARE(file.endings, QStringList{QStringLiteral("done")});
        const qsizetype size = contents.at(index).size();
        // This is the ceiling of size over StretchBytes, and at least 1. With StretchBytes of 500,
        // 4,000 bytes give 8 stretches and 1,001 bytes give 3. An empty or missing file still
        // reports stretch 0.
        const int stretches =
            size <= StretchBytes ? 1 : int((size + StretchBytes - 1) / StretchBytes);
        QList<int> all(stretches);
        // The stretches must be numbered 0 to n-1 with none missing and none out of order.
        std::iota(all.begin(), all.end(), 0);
        QCOMPARE(file.stretches, all);
        QCOMPARE(file.rows, expectedRows(contents.at(index)));
    }
}

void ParallelSearchTest::aFailureEndsItsFileOnly_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("cause");
    // The middle file has 8 stretches; the fault lies in the fifth.
    QTest::newRow("a read fails") << QStringLiteral("read fails")
                                  << QStringLiteral("Input/output error: %1");
    QTest::newRow("the file comes up short")
        << QStringLiteral("comes up short") << QStringLiteral("Changed while it was read: %1");
    QTest::newRow("the consumer refuses a part")
        << QStringLiteral("refused") << QStringLiteral("refused by the consumer");
    QTest::newRow("the consumer runs out of memory")
        << QStringLiteral("out of memory") << QStringLiteral("Out of memory: %1");
}

void ParallelSearchTest::aFailureEndsItsFileOnly() {
    QFETCH(QString, fault);
    QFETCH(QString, cause);
    QTemporaryDir dir;
    const QByteArray small = document(30);
    const QByteArray large = document(200); // 4,000 bytes
    const QStringList paths{writeFile(dir, QStringLiteral("a.txt"), small),
                            writeFile(dir, QStringLiteral("b.txt"), large),
                            writeFile(dir, QStringLiteral("c.txt"), large),
                            writeFile(dir, QStringLiteral("d.txt"), small)};
    const QString failing = paths.at(1);
    // With StretchBytes of 500 this is byte 2,200, inside stretch 4 (bytes 2,000 to 2,499), the
    // fifth.
    constexpr qint64 FaultOffset = 4 * StretchBytes + 200;
    auto files = std::make_shared<FaultyFiles>();
    RecordingConsumer consumer;
    if (fault == QLatin1String("read fails"))
        files->failReads(failing, FaultOffset);
    else if (fault == QLatin1String("comes up short"))
        files->cutShort(failing, FaultOffset);
    consumer.refusePath = failing;
    // Only the refusal and out-of-memory rows set a stretch; the two file-fault rows set -1.
    consumer.refuseStretch =
        fault == QLatin1String("refused") || fault == QLatin1String("out of memory") ? 4 : -1;
    consumer.refuseWithOutOfMemory = fault == QLatin1String("out of memory");

    // With two workers, c.txt is searched while b.txt fails, which checks that the failure does
    // not reach it.
    const QList<HeardFile> heard = searchAll(paths, 2, files, consumer);

    QCOMPARE(heard.size(), paths.size());
    const HeardFile& failed = heard.at(1);
    // Causes with %1 name the failing path, for example "Input/output error: " followed by b.txt's
    // path. The refusal message has no path.
    QCOMPARE(failed.endings,
             QStringList{cause.contains(QLatin1String("%1")) ? cause.arg(failing) : cause});
    // The parts before the failure came, in order; nothing after it.
    QVERIFY(failed.stretches.size() <= 4);
    for (qsizetype index = 0; index < failed.stretches.size(); ++index)
        QCOMPARE(failed.stretches.at(index), int(index));
    // The other files are whole and their own, numbered from their own
    // first line.
    QCOMPARE(heard.at(0).rows, expectedRows(small));
    // c.txt has the same bytes as b.txt and must still come out whole.
    QCOMPARE(heard.at(2).rows, expectedRows(large));
    QCOMPARE(heard.at(3).rows, expectedRows(small));
    for (const int other : {0, 2, 3})
        QCOMPARE(heard.at(other).endings, QStringList{QStringLiteral("done")});
}

// Only truncation fails. In every other row the search must read old.txt's bytes through the
// handle it already holds.
void ParallelSearchTest::aFileIsReadAsItWasOpened_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("fails");
    QTest::newRow("another file renamed over it") << QStringLiteral("rename") << false;
    QTest::newRow("its link pointed elsewhere") << QStringLiteral("relink") << false;
    QTest::newRow("a pipe renamed over it") << QStringLiteral("pipe") << false;
    QTest::newRow("lines added to it") << QStringLiteral("append") << false;
    QTest::newRow("cut short") << QStringLiteral("truncate") << true;
}

void ParallelSearchTest::aFileIsReadAsItWasOpened() {
    QFETCH(QString, change);
    QFETCH(bool, fails);
    QTemporaryDir dir;
    const QByteArray old = document(200);
    const QString oldPath = writeFile(dir, QStringLiteral("old.txt"), old);
    const QString newPath = writeFile(dir, QStringLiteral("new.txt"), document(300, "new"));
    QString path = oldPath;
    if (change == QLatin1String("relink")) {
        // Here the searched path is a symbolic link to old.txt.
        path = dir.filePath(QStringLiteral("link.txt"));
        QVERIFY(QFile::link(oldPath, path));
    }
    // Runs on a searching thread: it tells whether the change was made.
    const auto changes = [&]() -> bool {
        const QByteArray target = QFile::encodeName(path);
        const QByteArray swap = QFile::encodeName(dir.filePath(QStringLiteral("swap")));
        if (change == QLatin1String("rename"))
            return ::rename(QFile::encodeName(newPath).constData(), target.constData()) == 0;
        if (change == QLatin1String("relink"))
            return QFile::link(newPath, QFile::decodeName(swap)) &&
                   ::rename(swap.constData(), target.constData()) == 0;
        if (change == QLatin1String("pipe"))
            return ::mkfifo(swap.constData(), 0600) == 0 &&
                   ::rename(swap.constData(), target.constData()) == 0;
        if (change == QLatin1String("append")) {
            // The new bytes go to the very file being read, yet the expected rows are old's alone,
            // so bytes added after opening must not be searched.
            QFile file(path);
            return file.open(QIODevice::Append) && file.write(document(100, "new")) > 0;
        }
        // This cuts the file to 1,000 bytes, below byte 1,100 where the change runs, so the later
        // reads come up short.
        return QFile::resize(path, 1000);
    };
    // Atomic, because the hook sets it on a searching thread and the test thread reads it.
    std::atomic<bool> changed = false;
    auto files = std::make_shared<FaultyFiles>();
    // Once the search is past its second stretch.
    files->atOffset(path, 2 * StretchBytes + 100, [&] { changed = changes(); });
    RecordingConsumer consumer;

    const QList<HeardFile> heard = searchAll({path}, 2, files, consumer);

    QVERIFY(changed);
    QCOMPARE(heard.size(), 1);
    // The file must be opened exactly once, so no reopen by path can pick up the change.
    QCOMPARE(files->opens(path), 1);
    if (fails) {
        QCOMPARE(heard.first().endings,
                 QStringList{QStringLiteral("Changed while it was read: ") + path});
        return;
    }
    QCOMPARE(heard.first().endings, QStringList{QStringLiteral("done")});
    QCOMPARE(heard.first().rows, expectedRows(old));
}

void ParallelSearchTest::aNulNearTheStartIsTold_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("holdsNul");
    const QByteArray text = document(4000); // 80,000 bytes in stretches of 500
    const auto withNulAt = [&](qsizetype at) {
        QByteArray bytes = text;
        // Exactly one byte becomes NUL; the rest of the text has none.
        bytes[at] = '\0';
        return bytes;
    };
    // bufferBytes is set to 64 below, so byte 10 lies in the first buffer read.
    QTest::newRow("in the first buffer") << withNulAt(10) << true;
    // Past the first stretch, so found by the look that finishes the start.
    QTest::newRow("near the end of the first 64 KiB") << withNulAt(65535) << true;
    // Byte 65,536 is the first one past 64 KiB, so it lies outside what is checked at the start.
    QTest::newRow("past the first 64 KiB") << withNulAt(65536) << false;
    QTest::newRow("none") << text << false;
    // The bytes after the two-byte UTF-16 byte order mark hold zero bytes as the high halves of
    // the characters, yet these must not count as a NUL.
    QTest::newRow("a UTF-16 file") << QByteArray("\xff\xfek\0e\0y\0") << false;
}

void ParallelSearchTest::aNulNearTheStartIsTold() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, holdsNul);
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("file"), bytes);
    SearchBuffers settings;
    settings.bufferBytes = 64;
    settings.stretchBytes = StretchBytes;
    ParallelSearch search(2, settings);
    SearchOptions options = searchOptions();
    options.lookForNul = true;
    search.add(path, options);
    // told stays empty unless beginFile runs, so the comparison also fails if the consumer never
    // hears of the file.
    struct : FileResults {
        std::optional<bool> told;
        void beginFile(const SearchedFile& file) override { told = file.holdsNul; }
        void takePart(SearchedPart&) override {}
        void endFile(const SearchedFile&, const std::optional<QString>&) override {}
    } consumer;
    // One file was added, so a single takeFile covers it.
    QVERIFY(search.takeFile(consumer));
    QCOMPARE(consumer.told, std::optional<bool>(holdsNul));
}

// In Linux text a large file whose start is UTF-8 is searched as UTF-8, each
// stretch checking its own bytes; none of it is handed over until all of it
// is known to be UTF-8. A byte that is not, however late, makes it
// Windows-1252 from its start, and nothing of the first search comes out.
// A file whose parts would hold too much has the rest of its bytes checked at
// once instead.
void ParallelSearchTest::aFileSearchedAsUtf8ComesOnlyOnceAllOfItIs_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qsizetype>("heldBudget");
    QTest::addColumn<bool>("readFails");
    QByteArray utf8;
    for (int line = 0; line < 400; ++line)
        utf8 += (line % 7 == 3 ? "Zorvan caf\xC3\xA9 " : "plain \xE2\x82\xAC ") +
                QByteArray::number(line) + '\n';
    // The added last line holds one high byte directly followed by a newline. That is not valid
    // UTF-8, so only the file's very end fails the check.
    const QByteArray lateWindows1252 = utf8 + "Zorvan caf\xE9\n";
    // A budget of 1 GiB never forces the early check, while a budget of 1 byte forces the rest to
    // be checked at once.
    const qsizetype plenty = qsizetype(1) << 30;
    QTest::newRow("UTF-8") << utf8 << plenty << false;
    QTest::newRow("UTF-8, the rest checked at once") << utf8 << qsizetype(1) << false;
    QTest::newRow("Windows-1252 in the last line") << lateWindows1252 << plenty << false;
    QTest::newRow("Windows-1252 in the last line, the rest checked at once")
        << lateWindows1252 << qsizetype(1) << false;
    QTest::newRow("a read fails in a later stretch") << utf8 << plenty << true;
}

void ParallelSearchTest::aFileSearchedAsUtf8ComesOnlyOnceAllOfItIs() {
    QFETCH(QByteArray, bytes);
    QFETCH(qsizetype, heldBudget);
    QFETCH(bool, readFails);
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("notes.txt"), bytes);
    auto files = std::make_shared<FaultyFiles>();
    if (readFails)
        files->failReads(path, qint64(bytes.size()) - 100);
    // The last line's stretch waits a while for a part to be handed over,
    // which it must not be yet.
    struct : FileResults {
        RecordingConsumer recorded;
        std::atomic<bool> partTaken = false;
        void beginFile(const SearchedFile& file) override { recorded.beginFile(file); }
        void takePart(SearchedPart& part) override {
            // The flag is set before the part is forwarded, so the waiting hook can see that a
            // hand-over began.
            partTaken = true;
            recorded.takePart(part);
        }
        void endFile(const SearchedFile& file, const std::optional<QString>& failure) override {
            recorded.endFile(file, failure);
        }
    } watched;
    files->atOffset(path, qint64(bytes.size()) - 10, [&] {
        // This polls for up to about 100 ms at 1 ms steps. That gives a part released too early
        // the time to reach the consumer, where it would show in the recorded rows.
        for (int waited = 0; waited < 100 && !watched.partTaken; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    SearchBuffers settings = smallBuffers(files);
    // Settings start from smallBuffers with the fault files, and only the held-bytes budget
    // changes per row.
    settings.heldUnconfirmedBytes = heldBudget;
    ParallelSearch search(2, settings);
    SearchOptions options = searchOptions();
    options.textFormat = TextFormat::Linux;
    search.add(path, options);
    // takeFile returns false once no file is left to take.
    while (search.takeFile(watched)) {
    }
    const RecordingConsumer& consumer = watched.recorded;

    QCOMPARE(consumer.files.size(), 1);
    const HeardFile& heard = consumer.files.first();
    // Even when the search starts again as Windows-1252, it uses the one handle opened for the
    // file.
    QCOMPARE(files->opens(path), 1);
    if (readFails) {
        QCOMPARE(heard.endings, QStringList{QStringLiteral("Input/output error: ") + path});
        // No stretch at all may have come out, since nothing is handed over before the whole file
        // is confirmed.
        QVERIFY(heard.stretches.isEmpty());
        return;
    }
    QCOMPARE(heard.endings, QStringList{QStringLiteral("done")});
    // This is the ceiling of the file size over StretchBytes, and it holds both for UTF-8 files
    // and for files searched again as Windows-1252.
    QList<int> inOrder(qsizetype(bytes.size() + StretchBytes - 1) / StretchBytes);
    std::iota(inOrder.begin(), inOrder.end(), 0);
    QCOMPARE(heard.stretches, inOrder);
    // The reference decodes the bytes under the Linux format's rules, so a late non-UTF-8 byte
    // turns the whole expected text into Windows-1252.
    QCOMPARE(heard.rows,
             Reference::numberedRows(Reference::decode(bytes, TextFormat::Linux),
                                     options.window.first, options.window.last, options.word,
                                     options.matchCase, TextFormat::Linux));
}

QTEST_GUILESS_MAIN(ParallelSearchTest)
#include "tst_parallelsearch.moc"
