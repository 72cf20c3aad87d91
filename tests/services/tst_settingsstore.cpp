/*
 * Tests SettingsStore against a real INI file in the settings folder that a ScriptedScope
 * provides. Values written under the Textquarry group must read back as the same text, both
 * through a new store and through a plain QSettings. Integers are read as 16-bit with a fallback
 * for anything out of range or unparsable, and a missing key gives the caller's default. Two
 * stores on the same file see each other's writes. On Unix, a store file that is a FIFO, a
 * character device or a link to either must be skipped with a single warning; a watcher thread
 * turns a blocking open of the FIFO into a failure rather than a hang.
 */
#include "services/SettingsStore.h"
#include "support/ScriptedPlatform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>
#include <atomic>
#include <chrono>
#include <thread>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

using namespace textquarry;
using textquarry::test::ScriptedScope;

namespace {

// Turns a SettingsKey name, held as a QLatin1String, into the QString that the store and the test
// columns take.
QString key(QLatin1String name) {
    return QString(name);
}

// Writes a value the way an edit outside the program would leave it.
void writeOutsideTheProgram(const QString& name, const QByteArray& rawValue) {
    // Truncates the store file and writes one section by hand, so rawValue reaches the reader byte
    // for byte without QSettings quoting it; any other stored keys are lost.
    QFile file(SettingsStore::fileName());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[Textquarry]\n" + name.toUtf8() + '=' + rawValue + '\n');
}

#ifdef Q_OS_UNIX
// Watches a FIFO while a test runs: whoever opens it for reading would wait
// for a writer for ever, so the watcher opens it for writing at once, which
// lets the reader go on (at the end of the data), and records that it had
// to: the test then fails instead of hanging.
class FifoWatcher {
public:
    explicit FifoWatcher(const QByteArray& path)
        : m_thread([this, path] {
              while (!m_stop) {
                  // O_NONBLOCK makes this open fail at once while nobody has the FIFO open for
                  // reading, so a success means a reader is there and waiting.
                  const int writer = ::open(path.constData(), O_WRONLY | O_NONBLOCK);
                  if (writer >= 0) {
                      m_readerWaited = true;
                      ::close(writer);
                  }
                  // Polling every 20 ms bounds how long a waiting reader stays blocked.
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
              }
          }) {}
    // Stops the loop and joins the thread, so it cannot outlive the members it reads.
    ~FifoWatcher() {
        m_stop = true;
        m_thread.join();
    }
    FifoWatcher(const FifoWatcher&) = delete;
    FifoWatcher& operator=(const FifoWatcher&) = delete;
    bool readerWaited() const { return m_readerWaited; }

private:
    std::atomic<bool> m_stop = false;
    std::atomic<bool> m_readerWaited = false;
    // Declared after the two flags so that they are initialised before the thread starts reading
    // them.
    std::thread m_thread;
};

// The kind of a file system entry, links not followed.
mode_t entryKind(const QString& path) {
    // lstat reports on a link itself, not on its target; 0 stands for a missing entry.
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
}
#endif

} // namespace

class SettingsStoreTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void storeLivesInTheUsersFolder();
    void defaultsOnEmptyStore_data();
    void defaultsOnEmptyStore();
    void roundTrip_data();
    void roundTrip();
    void integerRoundTrip_data();
    void integerRoundTrip();
    void unconvertibleFallsBack_data();
    void unconvertibleFallsBack();
    void laterWriteReplaces();
    void oddFileIsLeftAlone_data();
    void oddFileIsLeftAlone();
};

// The store file is Velmorra.ini directly in the scope's settings folder, and an integer write is
// kept under Textquarry/Combo1 as the text 3.
void SettingsStoreTest::storeLivesInTheUsersFolder() {
    ScriptedScope scope;
    SettingsStore().write(key(SettingsKey::Combo1), 3);

    const QString expected = QDir(scope.settingsFolder()).filePath(QStringLiteral("Velmorra.ini"));
    QCOMPARE(QFileInfo(SettingsStore::fileName()).absoluteFilePath(),
             QFileInfo(expected).absoluteFilePath());
    QVERIFY(QFileInfo::exists(expected));
    QSettings raw(expected, QSettings::IniFormat);
    QCOMPARE(raw.value(QStringLiteral("Textquarry/Combo1")).toString(), QStringLiteral("3"));
}

void SettingsStoreTest::defaultsOnEmptyStore_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("defaultValue");

    QTest::newRow("Text1") << key(SettingsKey::Text1) << QString();
    // The output folder's default here is the home path with a trailing slash; the rows show that
    // a read returns whatever default the caller passes.
    QTest::newRow("Output Folder") << key(SettingsKey::OutputFolder) << QDir::homePath() + u'/';
    QTest::newRow("Extension") << key(SettingsKey::Extension) << QStringLiteral("txt");
}

// Nothing has been written, so every read returns the default it was given: a number default comes
// back as its text, and readInteger returns its default unchanged, negative ones included.
void SettingsStoreTest::defaultsOnEmptyStore() {
    QFETCH(QString, name);
    QFETCH(QString, defaultValue);
    ScriptedScope scope;
    const SettingsStore store;

    QCOMPARE(store.read(name, defaultValue), defaultValue);
    QCOMPARE(store.read(name, 7), QStringLiteral("7"));
    QCOMPARE(store.readInteger(name, qint16(1)), qint16(1));
    QCOMPARE(store.readInteger(name, qint16(-5)), qint16(-5));
}

// The rows hold text that INI files treat specially: quotes, semicolons and equals signs, commas
// QSettings could take for a list, a leading @ it uses for typed values, backslashes, non-Latin-1
// characters and empty strings.
void SettingsStoreTest::roundTrip_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");

    QTest::newRow("Text1") << key(SettingsKey::Text1) << QStringLiteral("error; code=5, \"x\"");
    QTest::newRow("Text1 empty") << key(SettingsKey::Text1) << QString();
    QTest::newRow("Text1 outside Latin-1")
        << key(SettingsKey::Text1) << QStringLiteral("Straße €5 \u4e2d");
    QTest::newRow("Check1") << key(SettingsKey::Check1) << QStringLiteral("1");
    QTest::newRow("Combo1") << key(SettingsKey::Combo1) << QStringLiteral("11");
    QTest::newRow("Combo2") << key(SettingsKey::Combo2) << QStringLiteral("7");
    QTest::newRow("Combo3") << key(SettingsKey::Combo3) << QStringLiteral("0");
    QTest::newRow("Output Folder")
        << key(SettingsKey::OutputFolder) << QStringLiteral("/home/user/My Results/");
    QTest::newRow("Output Folder with backslashes")
        << key(SettingsKey::OutputFolder) << QStringLiteral("C:\\Data\\results\\");
    QTest::newRow("Output Folder empty") << key(SettingsKey::OutputFolder) << QString();
    QTest::newRow("Extension") << key(SettingsKey::Extension) << QStringLiteral("doc");
    QTest::newRow("ShowAgain") << key(SettingsKey::ShowAgain) << QStringLiteral("1");
    QTest::newRow("value that looks like a list")
        << key(SettingsKey::Text1) << QStringLiteral("a,b , c");
    QTest::newRow("value with an at sign") << key(SettingsKey::Text1) << QStringLiteral("@x");
}

// The value must survive both a fresh store and a direct QSettings read of the same key, so the
// stored form is one that QSettings itself reads back unchanged.
void SettingsStoreTest::roundTrip() {
    QFETCH(QString, name);
    QFETCH(QString, value);
    ScriptedScope scope;

    SettingsStore writer;
    writer.write(name, value);

    // A separate store does the reading, so the value does not come from the writer object.
    const SettingsStore freshReader;
    QCOMPARE(freshReader.read(name, QStringLiteral("default")), value);
    QCOMPARE(QSettings(SettingsStore::fileName(), QSettings::IniFormat)
                 .value(QStringLiteral("Textquarry/") + name)
                 .toString(),
             value);
}

void SettingsStoreTest::integerRoundTrip_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("value");

    QTest::newRow("Check1 ticked") << key(SettingsKey::Check1) << 1;
    QTest::newRow("Combo1 last mode") << key(SettingsKey::Combo1) << 11;
    QTest::newRow("Combo2 zero") << key(SettingsKey::Combo2) << 0;
    QTest::newRow("Combo3 negative") << key(SettingsKey::Combo3) << -1;
    // These are the limits of qint16, which readInteger must return exactly.
    QTest::newRow("largest 16-bit") << key(SettingsKey::ShowAgain) << 32767;
    QTest::newRow("smallest 16-bit") << key(SettingsKey::ShowAgain) << -32768;
}

void SettingsStoreTest::integerRoundTrip() {
    QFETCH(QString, name);
    QFETCH(int, value);
    ScriptedScope scope;

    SettingsStore().write(name, value);

    const SettingsStore reader;
    QCOMPARE(reader.read(name, QString()), QString::number(value));
    // A result of 99 would mean the read fell back to its default.
    QCOMPARE(reader.readInteger(name, qint16(99)), qint16(value));
}

// Each row is text edited into the file by hand, with 1 as the fallback. Values outside
// -32768..32767, empty text and letters give the fallback, a quoted number with blanks around it
// still reads as 5, and 2.5 comes back as 2.
void SettingsStoreTest::unconvertibleFallsBack_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<int>("expected");

    QTest::newRow("letters") << QByteArray("abc") << 1;
    QTest::newRow("empty") << QByteArray("") << 1;
    QTest::newRow("above 16 bits") << QByteArray("32768") << 1;
    QTest::newRow("below 16 bits") << QByteArray("-40000") << 1;
    QTest::newRow("blanks around a number") << QByteArray("\" 5 \"") << 5;
    QTest::newRow("a fraction rounds") << QByteArray("2.5") << 2;
}

void SettingsStoreTest::unconvertibleFallsBack() {
    QFETCH(QByteArray, stored);
    QFETCH(int, expected);
    ScriptedScope scope;
    const QString name = key(SettingsKey::Combo2);

    // Written by hand so the stored bytes are exactly the row's, quotes included.
    writeOutsideTheProgram(name, stored);

    QCOMPARE(SettingsStore().readInteger(name, qint16(1)), qint16(expected));
}

// Two store objects share one file: each write is visible to the other store at its next read.
void SettingsStoreTest::laterWriteReplaces() {
    ScriptedScope scope;
    const QString name = key(SettingsKey::OutputFolder);
    SettingsStore first;
    SettingsStore second;

    first.write(name, QStringLiteral("/tmp/a/"));
    QCOMPARE(second.read(name, QString()), QStringLiteral("/tmp/a/"));
    second.write(name, QStringLiteral("/tmp/b/"));
    QCOMPARE(first.read(name, QString()), QStringLiteral("/tmp/b/"));
}

// Covers every combination of node kind and whether the store path is the node itself or a link to
// it.
void SettingsStoreTest::oddFileIsLeftAlone_data() {
    QTest::addColumn<bool>("device"); // a character device; else a FIFO
    QTest::addColumn<bool>("throughLink");

    QTest::newRow("FIFO") << false << false;
    QTest::newRow("symbolic link to a FIFO") << false << true;
    QTest::newRow("character device") << true << false;
    QTest::newRow("symbolic link to a character device") << true << true;
}

// A store file that is a FIFO or a device (or a link to one) is neither read
// nor written: the defaults come back, nothing waits, the entry stays what it
// was, and one warning names it.
void SettingsStoreTest::oddFileIsLeftAlone() {
    QFETCH(bool, device);
    QFETCH(bool, throughLink);
#ifndef Q_OS_UNIX
    QSKIP("FIFOs and device nodes are made the Unix way");
#else
    ScriptedScope scope;
    const QString storeFile = SettingsStore::fileName();
    // In the link case the node is made under another name, and the store path becomes a symbolic
    // link to it.
    const QString odd = throughLink ? scope.settingsFolder() + QStringLiteral("/odd") : storeFile;
    const QByteArray oddBytes = QFile::encodeName(odd);
    if (device) {
        // The numbers of the null device: harmless even if it were written.
        if (::mknod(oddBytes.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
            QSKIP("device nodes can be made only by root");
    } else {
        // Making a FIFO needs no special rights, so a failure here fails the test instead of
        // skipping it.
        QCOMPARE(::mkfifo(oddBytes.constData(), 0666), 0);
    }
    if (throughLink)
        QVERIFY(QFile::link(odd, storeFile));
    // Taken with lstat, so in the link case this is the link's own kind, which must not change.
    const mode_t kindBefore = entryKind(storeFile);

    const QRegularExpression warning(QStringLiteral("settings file .* is not a regular file"));
    // ignoreMessage accepts one matching warning and fails the test if none appears; failOnWarning
    // then fails on any further match, which holds the count to exactly one.
    QTest::ignoreMessage(QtWarningMsg, warning);
    QTest::failOnWarning(warning);
    {
        // An empty path cannot be opened, so in the device case the watcher runs but never reports
        // a waiting reader.
        const FifoWatcher watcher(device ? QByteArray() : oddBytes);
        SettingsStore store;
        QCOMPARE(store.read(key(SettingsKey::Text1), QStringLiteral("default")),
                 QStringLiteral("default"));
        QCOMPARE(store.readInteger(key(SettingsKey::Combo2), qint16(1)), qint16(1));
        store.write(key(SettingsKey::Text1), QStringLiteral("typed"));
        store.write(key(SettingsKey::Combo1), 3);
        // Reading back empty after the write shows that the write went nowhere.
        QCOMPARE(store.read(key(SettingsKey::Text1), QString()), QString());
        QVERIFY2(!watcher.readerWaited(), "the store opened the FIFO and waited for a writer");
    }
    QCOMPARE(entryKind(storeFile), kindBefore);
    QCOMPARE(entryKind(odd), device ? mode_t(S_IFCHR) : mode_t(S_IFIFO));
    // Nothing was made beside the odd entry, and nothing replaced it.
    QStringList entries =
        QDir(scope.settingsFolder()).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot);
    entries.sort();
    // QDir::System is needed to list the FIFO, device or link at all; in the link case the only
    // names are the link and the node it points to.
    QCOMPARE(entries, throughLink
                          ? QStringList({QStringLiteral("Velmorra.ini"), QStringLiteral("odd")})
                          : QStringList({QStringLiteral("Velmorra.ini")}));
#endif
}

QTEST_MAIN(SettingsStoreTest)
#include "tst_settingsstore.moc"
