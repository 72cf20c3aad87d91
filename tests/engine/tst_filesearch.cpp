// The streaming search against the plain reference: random documents written
// to files and searched through tiny buffers and stretches, so that every
// boundary case occurs (a line cut by a piece boundary, a CR LF pair or a
// UTF-16 unit split between pieces, a match at the very start and end, lines
// above a match that left the buffer), with the line number of every row. In
// Linux text also a lone LF or a CR LF cut by a boundary, and a UTF-8
// sequence cut by a buffer or stretch boundary.
#include "engine/search/FileSearch.h"
#include "engine/search/SearchRequest.h"
#include "engine/system/Failure.h"
#include "engine/text/Windows1252.h"
#include "support/DocumentBytes.h"
#include "support/FaultyFiles.h"
#include "support/ReferenceExtractor.h"
#include "support/RowList.h"
#include "support/WholeFileSearch.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <future>
#include <limits>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace textquarry;
using Reference::NumberedRow;
using textquarry::test::NumberedRows;
using textquarry::test::searchWholeFile;

namespace {

// Pieces of text that make the boundary cases likely.
const QStringList Pieces = {
    QStringLiteral("a"),      QStringLiteral("K"),
    QStringLiteral("k"),      QStringLiteral(" "),
    QStringLiteral("\r"),     QStringLiteral("\n"),
    QStringLiteral("\r\n"),   QStringLiteral("\r\n"),
    QStringLiteral("key"),    QStringLiteral("KeY"),
    QStringLiteral("\u00e4"), QStringLiteral("xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx")};

// Characters of two to four UTF-8 bytes, some whose lower case has another
// length (the Kelvin sign lowers to k), for Linux text.
const QStringList Utf8Pieces = {QStringLiteral("\u00e9"), QStringLiteral("\u00c9"),
                                QStringLiteral("\u212a"), QStringLiteral("\U0001F600"),
                                QStringLiteral("\u20ac"), QStringLiteral("\r\r\n")};

QString randomText(QRandomGenerator& random, int maxPieces,
                   TextFormat format = TextFormat::Windows) {
    QString text;
    const int pieces = random.bounded(maxPieces + 1);
    for (int index = 0; index < pieces; ++index) {
        if (format == TextFormat::Linux && random.bounded(4) == 0)
            text += Utf8Pieces.at(random.bounded(Utf8Pieces.size()));
        else
            text += Pieces.at(random.bounded(Pieces.size()));
    }
    return text;
}

qint64 randomCount(QRandomGenerator& random) {
    switch (random.bounded(8)) {
    case 0:
        return std::numeric_limits<qint32>::max();
    case 1:
        return -random.bounded(3);
    default:
        return random.bounded(5);
    }
}

// The file's bytes: UTF-16 little-endian behind its mark, or Latin-1 bytes
// (the pieces all have one), which the reader decodes as Windows-1252.
QByteArray fileBytes(const QString& text, bool utf16) {
    return utf16 ? textquarry::test::markedUtf16(text) : text.toLatin1();
}

// In Linux text: UTF-16, Windows-1252 where every character has a byte, or
// UTF-8 with or without its mark.
QByteArray linuxFileBytes(const QString& text, QRandomGenerator& random) {
    switch (random.bounded(4)) {
    case 0:
        return textquarry::test::markedUtf16(text);
    case 1:
        if (const std::optional<QByteArray> bytes = Windows1252::encode(text))
            return *bytes;
        return text.toUtf8();
    case 2:
        return "\xEF\xBB\xBF" + text.toUtf8();
    default:
        return text.toUtf8();
    }
}

} // namespace

class TestFileSearch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rowsAndLinesMatchTheReference_data();
    void rowsAndLinesMatchTheReference();
    void lineNumbersFarIntoTheFile_data();
    void lineNumbersFarIntoTheFile();
    void fileChangedAfterItWasMeasured_data();
    void fileChangedAfterItWasMeasured();
    void aPipeIsReadWhateverItsWriterDoesWhen_data();
    void aPipeIsReadWhateverItsWriterDoesWhen();
    void linuxTextIsToldThroughTheOneHandle_data();
    void linuxTextIsToldThroughTheOneHandle();
};

void TestFileSearch::rowsAndLinesMatchTheReference_data() {
    QTest::addColumn<int>("bufferBytes");
    QTest::addColumn<int>("stretchBytes");
    QTest::addColumn<int>("maxPieces");
    QTest::addColumn<int>("documents");
    QTest::addColumn<TextFormat>("format");
    for (const TextFormat format : {TextFormat::Windows, TextFormat::Linux}) {
        const QString in = format == TextFormat::Linux ? QStringLiteral(", Linux text") : QString();
        QTest::addRow("tiny buffer, tiny stretches%s", qPrintable(in))
            << 16 << 7 << 40 << 600 << format;
        QTest::addRow("tiny buffer, one stretch%s", qPrintable(in))
            << 24 << (1 << 30) << 60 << 400 << format;
        QTest::addRow("small buffer, small stretches%s", qPrintable(in))
            << 64 << 50 << 200 << 200 << format;
        QTest::addRow("usual buffer and stretch%s", qPrintable(in))
            << int(SearchBuffers::DefaultBufferBytes) << int(SearchBuffers::DefaultStretchBytes)
            << 300 << 100 << format;
    }
}

void TestFileSearch::rowsAndLinesMatchTheReference() {
    QFETCH(int, bufferBytes);
    QFETCH(int, stretchBytes);
    QFETCH(int, maxPieces);
    QFETCH(int, documents);
    QFETCH(TextFormat, format);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("document.txt"));
    QRandomGenerator random(quint32(bufferBytes * 31 + stretchBytes) +
                            (format == TextFormat::Linux ? 1u : 0u));
    SearchBuffers buffers;
    buffers.bufferBytes = bufferBytes;
    buffers.stretchBytes = stretchBytes;
    const QStringList words{QStringLiteral("key"),
                            QStringLiteral("k"),
                            QString(),
                            QStringLiteral("\u00c4"),
                            QStringLiteral("y\r"),
                            QStringLiteral("xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"),
                            QStringLiteral("\u00e9K"),
                            QStringLiteral("\U0001F600")};
    // The last two only in Linux text, where they can be found.
    const qsizetype wordChoices = words.size() - (format == TextFormat::Linux ? 0 : 2);
    for (int round = 0; round < documents; ++round) {
        const QString text = randomText(random, maxPieces, format);
        const bool utf16 = random.bounded(2) == 1;
        const QByteArray bytes =
            format == TextFormat::Linux ? linuxFileBytes(text, random) : fileBytes(text, utf16);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        SearchOptions options;
        options.textFormat = format;
        options.word = words.at(random.bounded(wordChoices));
        options.matchCase = random.bounded(2) == 1;
        options.countLines = true;
        const qint64 above = randomCount(random);
        const qint64 below = randomCount(random);
        options.window = ExtractState::WindowAboveBelow(qint32(above), qint32(below));

        NumberedRows found;
        if (qEnvironmentVariableIsSet("TRACE"))
            qWarning().noquote() << "round" << round << "utf16" << utf16 << "word"
                                 << options.word.toUtf8().toPercentEncoding() << "window"
                                 << options.window.first << options.window.last << "text"
                                 << text.toUtf8().toPercentEncoding();
        searchWholeFile(path, options, found, buffers);

        // An empty file reads as the text "empty file".
        const QString read =
            bytes.isEmpty() ? QStringLiteral("empty file") : Reference::decode(bytes, format);
        const QList<NumberedRow> expected =
            Reference::numberedRows(read, options.window.first, options.window.last, options.word,
                                    options.matchCase, format);
        if (found.rows != expected) {
            qWarning().noquote() << "round" << round << "utf16" << utf16 << "word"
                                 << options.word.toUtf8().toPercentEncoding() << "window"
                                 << options.window.first << options.window.last << "text"
                                 << text.toUtf8().toPercentEncoding();
            QCOMPARE(found.rows.size(), expected.size());
            for (qsizetype i = 0; i < found.rows.size(); ++i) {
                QCOMPARE(found.rows.at(i).text, expected.at(i).text);
                QCOMPARE(found.rows.at(i).line, expected.at(i).line);
            }
        }
    }
}

// Many lines before a match, counted with the usual buffer: line breaks as
// dense as they come, so that every counter of the vector count fills up,
// breaks that are no CR LF pair, and whole registers of no break at all.
void TestFileSearch::lineNumbersFarIntoTheFile_data() {
    QTest::addColumn<QString>("filler");
    QTest::addColumn<int>("repeats");
    QTest::newRow("pairs back to back") << QStringLiteral("\r\n") << 70000;
    QTest::newRow("lone CR and LF around pairs") << QStringLiteral("\r\r\n\n\n\r") << 30000;
    QTest::newRow("long lines") << QStringLiteral("a\r\n") + QString(250, u'b') << 3000;
}

void TestFileSearch::lineNumbersFarIntoTheFile() {
    QFETCH(QString, filler);
    QFETCH(int, repeats);
    const QString text = filler.repeated(repeats) + QStringLiteral("\r\nkey\r\n");
    // The pairs before the match's line, all but the one that ends it.
    const qint64 expectedLine = text.count(QStringLiteral("\r\n"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("document.txt"));
    for (const bool utf16 : {false, true}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(fileBytes(text, utf16));
        file.close();
        SearchOptions options;
        options.word = QStringLiteral("key");
        options.countLines = true;
        NumberedRows found;
        searchWholeFile(path, options, found);
        QCOMPARE(found.rows.size(), 2); // the line, then the empty row
        QCOMPARE(found.rows.first().line, expectedLine);
    }
}

// The file is opened and measured, then changes before its stretches are
// read: what was opened is what is read, and a file that came up short fails
// instead of giving a part of itself.
void TestFileSearch::fileChangedAfterItWasMeasured_data() {
    QTest::addColumn<qint64>("keptBytes"); // -1: the file is removed
    QTest::addColumn<bool>("fails");
    QTest::newRow("shrunk to a third") << qint64(110) << true;
    QTest::newRow("emptied") << qint64(0) << true;
    // Removing a name leaves the open file as it was: every match is found.
    QTest::newRow("removed") << qint64(-1) << false;
}

void TestFileSearch::fileChangedAfterItWasMeasured() {
    QFETCH(qint64, keptBytes);
    QFETCH(bool, fails);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("changing.txt"));
    // Thirty lines of eleven bytes, every tenth of them with the word.
    QByteArray text;
    for (int line = 0; line < 30; ++line)
        text += line % 10 == 5 ? QByteArray("Zorvan ..\r\n") : QByteArray("plain ...\r\n");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    SearchBuffers buffers;
    buffers.bufferBytes = 16;
    buffers.stretchBytes = 40;
    const FilePlan plan = PlanFile(*FileOpener::system(), path, buffers.stretchBytes);
    QVERIFY(plan.stretchCount > 4);
    if (keptBytes < 0)
        QVERIFY(QFile::remove(path));
    else
        QVERIFY(QFile::resize(path, keptBytes));

    SearchOptions options;
    options.word = QStringLiteral("Zorvan");
    options.matchCase = true;
    options.window = ExtractState::Window::LineAnd2Above;
    NumberedRows found;
    QStringList failures;
    for (int stretch = 0; stretch < plan.stretchCount; ++stretch) {
        try {
            SearchStretch(plan, stretch, options, found, buffers);
        } catch (const Failure& failure) {
            failures << failure.description();
        }
    }
    if (!fails) {
        QVERIFY(failures.isEmpty());
        QCOMPARE(found.rows.size(), 12); // three blocks of three lines and their empty rows
        return;
    }
    QVERIFY(!failures.isEmpty());
    for (const QString& failure : failures)
        QCOMPARE(failure, QStringLiteral("Changed while it was read: ") + path);
}

void TestFileSearch::aPipeIsReadWhateverItsWriterDoesWhen_data() {
    QTest::addColumn<bool>("beforeTheRead"); // else while the read waits
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("written and closed before the first read") << true << QByteArray("a\r\nb");
    QTest::newRow("written while the read waits") << false << QByteArray("a\r\nb");
    QTest::newRow("closed without a word") << true << QByteArray();
}

// Opening a pipe does not wait for its writer; reading does, and keeps what
// a writer wrote and closed on before it.
void TestFileSearch::aPipeIsReadWhateverItsWriterDoesWhen() {
    QFETCH(bool, beforeTheRead);
    QFETCH(QByteArray, written);
    QTemporaryDir dir;
    const QByteArray pipe = QFile::encodeName(dir.filePath(QStringLiteral("pipe")));
    QVERIFY(::mkfifo(pipe.constData(), 0600) == 0);
    const auto write = [&] {
        const int writer = ::open(pipe.constData(), O_WRONLY | O_NONBLOCK);
        if (writer < 0)
            return false;
        const bool all =
            ::write(writer, written.constData(), size_t(written.size())) == ssize_t(written.size());
        ::close(writer);
        return all;
    };

    auto opening = std::async(std::launch::async, [&] {
        return FileOpener::system()->open(dir.filePath(QStringLiteral("pipe")));
    });
    if (opening.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        const int unblock = ::open(pipe.constData(), O_WRONLY);
        ::close(unblock);
        QFAIL("opening the pipe waited for a writer");
    }
    const OpenedFile opened = opening.get();
    QCOMPARE(opened.kind, OpenedFile::Kind::Stream);
    std::jthread late;
    if (beforeTheRead)
        QVERIFY(write());
    else
        late = std::jthread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            write();
        });
    QByteArray read(64, '\0');
    read.truncate(opened.file->read(0, read.data(), read.size()));
    QCOMPARE(read, written);
}

void TestFileSearch::linuxTextIsToldThroughTheOneHandle_data() {
    // Telling UTF-8 reads the whole file: as it is planned when it is small,
    // else its start then, and the rest as its stretches are searched. Either
    // way the reads go through the handle opened for it, and fail as the
    // search's reads do, with nothing of the file found.
    QTest::addColumn<qint64>("stretchBytes");
    QTest::addColumn<int>("fault"); // 0 none, 1 a read fails, 2 comes up short
    QTest::newRow("held whole, UTF-8") << (qint64(1) << 20) << 0;
    QTest::newRow("held whole, a read fails") << (qint64(1) << 20) << 1;
    QTest::newRow("held whole, comes up short") << (qint64(1) << 20) << 2;
    QTest::newRow("checked by the stretches, UTF-8") << qint64(64) << 0;
    QTest::newRow("checked by the stretches, a read fails") << qint64(64) << 1;
    QTest::newRow("checked by the stretches, comes up short") << qint64(64) << 2;
}

void TestFileSearch::linuxTextIsToldThroughTheOneHandle() {
    QFETCH(qint64, stretchBytes);
    QFETCH(int, fault);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("notes.txt"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("caf\xC3\xA9 Zorvan\n").repeated(30));
    }
    auto files = std::make_shared<test::FaultyFiles>();
    if (fault == 1)
        files->failReads(path, 200);
    else if (fault == 2)
        files->cutShort(path, 200);
    SearchBuffers settings;
    settings.bufferBytes = 32;
    settings.stretchBytes = stretchBytes;
    settings.files = files;
    SearchOptions options;
    options.textFormat = TextFormat::Linux;
    options.word = QStringLiteral("\u00e9 z");
    NumberedRows found;
    try {
        searchWholeFile(path, options, found, settings);
        QCOMPARE(fault, 0);
        QCOMPARE(found.rows.size(), 60); // each line and its empty row
        QCOMPARE(found.rows.first().text, QStringLiteral("caf\u00e9 Zorvan"));
    } catch (const Failure& failure) {
        QVERIFY2(fault != 0, qPrintable(failure.description()));
        QVERIFY(found.rows.isEmpty());
        if (fault == 2)
            QCOMPARE(failure.description(), QStringLiteral("Changed while it was read: ") + path);
    }
    QCOMPARE(files->opens(path), 1);
}

QTEST_GUILESS_MAIN(TestFileSearch)
#include "tst_filesearch.moc"
