/*
 * Tests the order in which ProgramFolder looks for optional files: beside the program, then
 * share/textquarry next to bin, then the user's data folder, then the system's. lookupOrder builds
 * a temporary tree, places the file in the chosen spots and points ProgramPlacement at prefix/bin
 * and two data roots. It then expects the first hit or, when nothing is placed, the path beside
 * the program. The second test uses the real XDG variables, set for its duration through
 * ScopedVariable.
 */
#include "services/ProgramFolder.h"
#include "support/WindowInternals.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Where an optional file can lie, relative to a temporary root laid out as an
// installed program and a user's and the system's data folders.
QString folderOf(const QString& place) {
    if (place == u"program")
        return u"prefix/bin"_s;
    if (place == u"share")
        return u"prefix/share/textquarry"_s;
    if (place == u"user")
        return u"home/.local/share/textquarry"_s;
    // Any other place, "system" among them, maps to usr/share/textquarry.
    return u"usr/share/textquarry"_s;
}

// Creates a folder or an empty file at root/relative, making any missing parent folders first.
void place(const QString& root, const QString& relative, bool isFolder) {
    const QString path = root + u'/' + relative;
    if (isFolder) {
        QVERIFY(QDir().mkpath(path));
        return;
    }
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

// Sets an environment variable for the lifetime of the scope.
class ScopedVariable {
public:
    // Records whether the variable was set, and its old value, before overwriting it; the value is
    // put in the local file-name encoding.
    ScopedVariable(const char* name, const QString& value)
        : m_name(name), m_wasSet(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name)) {
        qputenv(name, QFile::encodeName(value));
    }
    // Restores the old value, or unsets the variable if it had none.
    ~ScopedVariable() { m_wasSet ? qputenv(m_name, m_old) : qunsetenv(m_name); }
    // Copying is disallowed, so the restore runs only once.
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* m_name;
    bool m_wasSet;
    QByteArray m_old;
};

} // namespace

// The optional files (samples, cursor, skin, start-up picture) are found
// beside the program in the build tree and in the data folders when installed.
class ProgramFolderTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lookupOrder_data();
    void lookupOrder();
    void dataFoldersAreTheDesktopOnes();
};

void ProgramFolderTest::lookupOrder_data() {
    QTest::addColumn<QString>("relative");
    QTest::addColumn<bool>("isFolder");
    QTest::addColumn<QStringList>("placedIn");
    QTest::addColumn<QString>("foundIn");

    QTest::newRow("build tree: beside the program")
        << u"HAND-M.CUR"_s << false << QStringList{u"program"_s} << u"program"_s;
    QTest::newRow("installed: share/textquarry next to bin")
        << u"Samples"_s << true << QStringList{u"share"_s} << u"share"_s;
    QTest::newRow("beside the program comes first")
        << u"x\\o.cjs"_s << false << QStringList{u"program"_s, u"share"_s, u"user"_s}
        << u"program"_s;
    QTest::newRow("share comes before the data folders")
        << u"drag.ico"_s << false << QStringList{u"share"_s, u"user"_s, u"system"_s} << u"share"_s;
    QTest::newRow("the user's data folder before the system's")
        << u"x/o.cjs"_s << false << QStringList{u"user"_s, u"system"_s} << u"user"_s;
    QTest::newRow("the system's data folder")
        << u"Splash"_s << true << QStringList{u"system"_s} << u"system"_s;
    QTest::newRow("nowhere: beside the program, missing")
        << u"HAND-M.CUR"_s << false << QStringList{} << u"program"_s;
}

void ProgramFolderTest::lookupOrder() {
    QFETCH(QString, relative);
    QFETCH(bool, isFolder);
    QFETCH(QStringList, placedIn);
    QFETCH(QString, foundIn);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    // The test builds paths with slashes, because lookup treats a backslash as a separator.
    QString portable = relative;
    portable.replace(u'\\', u'/');
    for (const QString& where : placedIn)
        place(root.path(), folderOf(where) + u'/' + portable, isFolder);
    // The program folder always exists, even in the case where nothing is placed.
    QVERIFY(QDir().mkpath(root.filePath(folderOf(u"program"_s))));

    // Data roots are given as the user's root, then the system's; the lookup adds textquarry to
    // each of them.
    textquarry::test::ProgramPlacement::set(
        root.filePath(u"prefix/bin"_s),
        {root.filePath(u"home/.local/share"_s), root.filePath(u"usr/share"_s)});
    const QString found = textquarry::ProgramFolder::filePath(relative);
    // Resets the placement before any comparison can end the test early.
    textquarry::test::ProgramPlacement::set(QString());

    // cleanPath is needed because the found path can contain a "..", as in prefix/bin/../share.
    QCOMPARE(QDir::cleanPath(found), root.filePath(folderOf(foundIn) + u'/' + portable));
    QCOMPARE(QFileInfo::exists(found), !placedIn.isEmpty());
}

// Without a folder set for testing, the data folders are the desktop's own:
// XDG_DATA_HOME, then each of XDG_DATA_DIRS.
void ProgramFolderTest::dataFoldersAreTheDesktopOnes() {
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const ScopedVariable home("XDG_DATA_HOME", root.filePath(u"home"_s));
    // XDG_DATA_DIRS is separated by colons and lists first, then second.
    const ScopedVariable dirs("XDG_DATA_DIRS",
                              root.filePath(u"first"_s) + u':' + root.filePath(u"second"_s));
    // A name that the test program's own folder does not hold.
    place(root.path(), u"second/textquarry/Splash"_s, true);

    const QStringList folders = textquarry::ProgramFolder::searchFolders();
    const QString found = textquarry::ProgramFolder::filePath(u"Splash"_s);

    const QString program = QCoreApplication::applicationDirPath();
    // The expected order is: program folder, then the cleaned ../share/textquarry, then
    // XDG_DATA_HOME/textquarry, then each XDG_DATA_DIRS entry in turn.
    QCOMPARE(folders,
             (QStringList{program, QDir::cleanPath(program + u"/../share/textquarry"_s),
                          root.filePath(u"home/textquarry"_s), root.filePath(u"first/textquarry"_s),
                          root.filePath(u"second/textquarry"_s)}));
    // Only second holds Splash, so that is where it is found.
    QCOMPARE(found, root.filePath(u"second/textquarry/Splash"_s));
}

QTEST_MAIN(ProgramFolderTest)
#include "tst_programfolder.moc"
