/*
 * Tests the folder walk on a real tree that init builds in a temporary folder and cleanup wipes
 * after each test function. The cases cover collecting subfolders level by level, listing one
 * folder's files by a wildcard pattern, handing over a whole tree's files in walk order, stopping
 * on request, and joining paths. unreadablePaths runs two routes over the same tree and demands
 * the same files and the same reported paths from each: the one-call tree walk, and
 * CollectSubfolders followed by ListFolderFiles per folder. Unix cases make raw-byte names and
 * over-long paths through folder handles, and skip where links or permissions do not hold.
 */
#include "engine/walk/FolderWalk.h"
#include "support/TreeBuilder.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>

#ifdef Q_OS_UNIX
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace textquarry;

using namespace Qt::StringLiterals;
using textquarry::test::texts;
using textquarry::test::TreeBuilder;

namespace {

// Sorted so that a comparison does not depend on the order in which the walk reported the paths;
// duplicates are kept, so a path reported twice fails the comparison.
QStringList sortedPaths(const AddFolder::UnreadablePaths& unreadable) {
    QStringList paths;
    for (const AddFolder::UnreadablePath& entry : unreadable.entries())
        paths.append(entry.path);
    std::sort(paths.begin(), paths.end());
    return paths;
}

#ifdef Q_OS_UNIX
// Makes below a folder a file or folder whose name is raw bytes, or one that
// is reached through the folder's handle because its full path is longer than
// the system takes: neither can be made through a path in text.
bool makeBelow(const QByteArray& folder, const QByteArray& name, bool asFolder) {
    // O_DIRECTORY makes the open fail unless the path is a folder; the child is then made relative
    // to this handle, so only the parent's path has to fit the system's limit.
    const int parent = ::open(folder.constData(), O_RDONLY | O_DIRECTORY);
    if (parent < 0)
        return false;
    bool made = false;
    if (asFolder) {
        made = ::mkdirat(parent, name.constData(), 0755) == 0;
    } else {
        const int file = ::openat(parent, name.constData(), O_WRONLY | O_CREAT, 0644);
        // A file counts as made only if it was both created and closed without error.
        made = file >= 0 && ::close(file) == 0;
    }
    ::close(parent);
    return made;
}
#endif

// Every file of a tree the walk hands over, in order.
QStringList walkedFiles(const QString& folder, const QString& pattern,
                        AddFolder::UnreadablePaths* unreadable = nullptr) {
    QStringList paths;
    // The braces fill the walk's settings in order, as the other calls here show: the list of
    // unreadable paths, a pause callback, a stop token; only the first is given.
    AddFolder::ForEachTreeFile(folder, pattern, [&](const QString& path) { paths.append(path); },
                               {unreadable});
    return paths;
}

} // namespace

// The folder operations on real folder trees made in a temporary folder.
class TestFolderWalk : public QObject {
    Q_OBJECT

private:
    // One folder serves every test function; cleanup empties and recreates it so that each init
    // starts from the same path.
    QTemporaryDir m_dir;
    TreeBuilder tree() const { return TreeBuilder(m_dir.path()); }

private Q_SLOTS:
    void init() {
        QVERIFY(m_dir.isValid());
        TreeBuilder t = tree();
        // Among the names are a hidden file, ~ names, an upper-case extension, a name without a
        // dot, a hidden folder and a folder with a question mark. The expected lists of
        // collectSubfolders and treeFiles leave out .hiddendir and what?dir, and the tree walk
        // leaves out ~ names.
        for (const char* file :
             {"a.txt", "A2.TXT", "b.txt", "c.log", "noext", ".hidden.txt", "~tmp.txt",
              "sub1/s1.txt", "sub1/deep/d.txt", "sub1/deep/~d.txt", "sub2/s2.txt", "sub2/x/x.txt",
              ".hiddendir/h.txt", ".hiddendir/inner/i.txt", "what?dir/q.txt"})
            t.file(QString::fromLatin1(file));
    }

    void cleanup() {
        // Read and search rights on sub1 come back first, since the unreadable cases remove them
        // and rm could not go into the folder without them.
        QFile::setPermissions(m_dir.path() + QStringLiteral("/sub1"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // rm also removes what Qt cannot name (raw-byte names, paths too long).
        QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), m_dir.path()});
        // Removes anything rm left; mkpath then recreates the folder itself, which rm -rf deleted,
        // so the next init can fill it.
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
    }

    void collectSubfolders_data() {
        QTest::addColumn<QStringList>("start");
        QTest::addColumn<bool>("recurse");
        QTest::addColumn<QStringList>("expected");

        // The start folders stay first in their order; then come their subfolders one level at a
        // time, each level grouped by parent.
        QTest::newRow("level by level")
            << texts({""}) << true << texts({"", "sub1/", "sub2/", "sub1/deep/", "sub2/x/"});
        QTest::newRow("direct subfolders only")
            << texts({""}) << false << texts({"", "sub1/", "sub2/"});
        QTest::newRow("grouped by parent, parents in list order")
            << texts({"sub2/", "sub1/"}) << true
            << texts({"sub2/", "sub1/", "sub2/x/", "sub1/deep/"});
        QTest::newRow("a folder without subfolders")
            << texts({"sub2/x/"}) << true << texts({"sub2/x/"});
    }

    void collectSubfolders() {
        QFETCH(QStringList, start);
        QFETCH(bool, recurse);
        QFETCH(QStringList, expected);
        QStringList folders = tree().native(start);
        // The list is changed in place: the found subfolders are appended behind the start
        // folders.
        AddFolder::CollectSubfolders(folders, recurse);
        QCOMPARE(folders, tree().native(expected));
    }

    // A link back to an ancestor would make the walk endless; a link to a
    // folder walked already adds nothing new. A link elsewhere is walked.
    void collectSubfolders_links() {
        TreeBuilder t = tree();
        QTemporaryDir outside;
        TreeBuilder(outside.path()).file(QStringLiteral("inner/o.txt"));
        // back leads to the root, an ancestor; sibling leads to sub2, walked already; elsewhere
        // leads to a separate folder with its own subfolder. Only elsewhere and elsewhere/inner
        // may show up in the result.
        if (!t.link(m_dir.path(), QStringLiteral("sub1/back")) ||
            !t.link(m_dir.path() + QStringLiteral("/sub2"), QStringLiteral("sub1/deep/sibling")) ||
            !t.link(outside.path(), QStringLiteral("sub2/x/elsewhere")))
            QSKIP("symbolic links cannot be made here");

        QStringList folders{t.native()};
        AddFolder::CollectSubfolders(folders, true);
        QCOMPARE(folders, t.native(texts({"", "sub1/", "sub2/", "sub1/deep/", "sub2/x/",
                                          "sub2/x/elsewhere/", "sub2/x/elsewhere/inner/"})));
    }

    void collectSubfolders_missingFolder() {
        const QString missing = tree().native(QStringLiteral("no such folder/"));
        QStringList folders{missing};
        // A start folder that does not exist stays in the list, nothing is added, and nothing is
        // thrown.
        AddFolder::CollectSubfolders(folders, true);
        QCOMPARE(folders, QStringList{missing});
    }

    // A folder that cannot be listed is skipped and the walk goes on.
    void collectSubfolders_unreadableFolder() {
        const QString sub1 = m_dir.path() + QStringLiteral("/sub1");
        // Keeping only write permission takes away reading and searching; if the listing below
        // still gives entries, the user passes permission checks and the case cannot be tested.
        QVERIFY(QFile::setPermissions(sub1, QFile::WriteOwner));
        if (!QDir(sub1).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty())
            QSKIP("permissions are not enforced for this user");

        QStringList folders{tree().native()};
        AddFolder::CollectSubfolders(folders, true);
        // sub1 stays listed because it was a subfolder of the root, but its subfolder deep is
        // never found; sub2 and sub2/x still are.
        QCOMPARE(folders, tree().native(texts({"", "sub1/", "sub2/", "sub2/x/"})));
    }

    // The window keeps reacting while a tree is walked.
    void collectSubfolders_letsEventsRun() {
        int pauses = 0;
        QStringList folders{tree().native()};
        // With this tree five folders are collected, so at least eight pauses are expected.
        AddFolder::CollectSubfolders(folders, true, {nullptr, [&] { ++pauses; }});
        // At every folder listed and every subfolder met, at the least.
        QVERIFY(pauses >= 2 * (folders.size() - 1));
    }

    // What a walk cannot list or read is named with its cause; what it gives
    // stays as before. The tree walk and the window's way (the walk, then each
    // folder's listing) give the same files and name the same paths.
    void unreadablePaths_data() {
        QTest::addColumn<QString>("probe");
        // Each row's probe chooses a setup below; every reported path shares the one cause, and
        // extraFiles are appended to the files the walk must hand over.
        QTest::addColumn<QStringList>("reported"); // "{deep}" is a folder near the length limit
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QStringList>("extraFiles");

        const QString tooLong = QStringLiteral("File name too long");
        const QString longName(200, u'y');
        // The expected name shows U+FFFD where the file has the byte 0xFF.
        QTest::newRow("file name not valid UTF-8: left out")
            << u"bad file name"_s << QStringList{u"sub2/bad\ufffd.txt"_s}
            << AddFolder::NameNotRepresentable() << QStringList();
        QTest::newRow("folder name not valid UTF-8: not walked")
            << u"bad folder name"_s << QStringList{u"sub2/dir\ufffd"_s}
            << AddFolder::NameNotRepresentable() << QStringList();
        QTest::newRow("paths too long: the file kept, the folder not listed")
            << u"too long"_s << QStringList{u"{deep}/"_s + longName + u".txt"_s, u"{deep}/zz/"_s}
            << tooLong << QStringList{u"{deep}/short.txt"_s, u"{deep}/"_s + longName + u".txt"_s};
        QTest::newRow("folder that cannot be listed")
            << u"no permission"_s << QStringList{u"sub1/"_s} << u"Permission denied"_s
            << QStringList();
        // A pipe named like a text file and a link to nothing are neither handed over nor
        // reported.
        QTest::newRow("pipe and broken link are no files, and nothing to name")
            << u"pipe"_s << QStringList() << QString() << QStringList();
    }

    void unreadablePaths() {
        QFETCH(QString, probe);
        QFETCH(QStringList, reported);
        QFETCH(QString, cause);
        QFETCH(QStringList, extraFiles);
#ifndef Q_OS_UNIX
        QSKIP("raw-byte names and the path length limit are those of Unix systems");
#else
        const QString root = m_dir.path();
        const QByteArray rootBytes = QFile::encodeName(root);
        // Walk order: the root's files first, without ~tmp.txt, then each level of subfolders;
        // sub1's ~d.txt is left out too.
        QStringList files = texts({".hidden.txt", "a.txt", "A2.TXT", "b.txt", "sub1/s1.txt",
                                   "sub2/s2.txt", "sub1/deep/d.txt", "sub2/x/x.txt"});
        // Only the too long case extends this; it is what the {deep} placeholder stands for.
        QString deep = QStringLiteral("sub2");
        if (probe == u"bad file name") {
            // The byte 0xFF is no valid UTF-8, so the name cannot come from a QString path and is
            // made through the folder's handle.
            QVERIFY(makeBelow(rootBytes + "/sub2", "bad\xff.txt", false));
        } else if (probe == u"bad folder name") {
            QVERIFY(makeBelow(rootBytes + "/sub2", "dir\xff", true));
            // in.txt must not appear among the files, as its folder is not walked.
            QVERIFY(makeBelow(rootBytes + "/sub2/dir\xff", "in.txt", false));
        } else if (probe == u"too long") {
            // Folders of 250 characters down to just under the limit; below
            // the last, a file and a folder whose paths pass it.
            const qsizetype target = PATH_MAX - 150;
            // Adds 250-character folders while one more, with its separator, still leaves the path
            // under the target.
            while ((root + u'/' + deep).size() + 251 < target)
                deep += u'/' + QString(250, u'c');
            // Pads the last folder so that root plus deep is exactly the target long. Where
            // PATH_MAX is 4096 the target is 3946: /short.txt brings it to 3956, which fits, while
            // a 205-character name brings it to 4151, which does not.
            deep += u'/' + QString(target - (root + u'/' + deep).size() - 1, u'c');
            // Short enough to be made by path.
            tree().file(deep + u"/short.txt"_s);
            QVERIFY(makeBelow(QFile::encodeName(root + u'/' + deep), QByteArray(200, 'y') + ".txt",
                              false));
            const QByteArray longFolder = QByteArray(200, 'z');
            // The 200-character folder is made through its parent's handle, and its own full path
            // passes the limit.
            QVERIFY(makeBelow(QFile::encodeName(root + u'/' + deep), longFolder, true));
            // Too long to be reached by path.
            QVERIFY(!makeBelow(QFile::encodeName(root + u'/' + deep) + '/' + longFolder, "lost.txt",
                               false));
            // The expected folder name stands for the long one.
            for (QString& path : reported)
                path.replace(u"zz"_s, QString::fromLatin1(longFolder));
        } else if (probe == u"no permission") {
            // Unlike cleanup, which restores these rights, this test takes them away; sub1 is then
            // reported, and its files and those of deep are dropped from the expected list.
            QVERIFY(QFile::setPermissions(root + u"/sub1"_s, QFile::WriteOwner));
            if (!QDir(root + u"/sub1"_s).entryList(QDir::AllEntries).isEmpty())
                QSKIP("root may list any folder; this needs a user whose permissions hold");
            files =
                texts({".hidden.txt", "a.txt", "A2.TXT", "b.txt", "sub2/s2.txt", "sub2/x/x.txt"});
        } else if (probe == u"pipe") {
            // The pipe is named so that *.txt matches it.
            QCOMPARE(::mkfifo(QFile::encodeName(root + u"/sub2/pipe.txt"_s).constData(), 0644), 0);
            QVERIFY(tree().link(root + u"/gone.txt"_s, u"sub2/broken.txt"_s));
        }
        for (QString& path : reported)
            path = tree().native(path.replace(u"{deep}"_s, deep));
        std::sort(reported.begin(), reported.end());
        // Appended last, because the deepest folders are walked last.
        for (const QString& extra : std::as_const(extraFiles))
            files.append(QString(extra).replace(u"{deep}"_s, deep));

        AddFolder::UnreadablePaths unreadable;
        const QStringList treeFiles = walkedFiles(tree().native(), u"*.txt"_s, &unreadable);
        QCOMPARE(treeFiles, tree().native(files));
        QCOMPARE(sortedPaths(unreadable), reported);
        for (const AddFolder::UnreadablePath& entry : unreadable.entries())
            QCOMPARE(entry.cause, cause);

        AddFolder::UnreadablePaths stepwise;
        QStringList folders{tree().native()};
        // One list of unreadable paths is shared by both steps, so the comparison below also
        // demands that no path is reported by both.
        AddFolder::CollectSubfolders(folders, true, {&stepwise});
        QStringList stepwiseFiles;
        for (const QString& folder : std::as_const(folders)) {
            for (const QString& name : AddFolder::ListFolderFiles(folder, u"*.txt"_s, {&stepwise}))
                if (AddFolder::TakesFileName(name))
                    stepwiseFiles.append(AddFolder::JoinPath(folder, name));
        }
        QCOMPARE(stepwiseFiles, treeFiles);
        QCOMPARE(sortedPaths(stepwise), reported);
#endif
    }

    void listFolderFiles_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QStringList>("expected");

        // Only the folder's own files, never its subfolders', in an order that ignores case, with
        // ~tmp.txt included.
        const QStringList textFiles =
            texts({".hidden.txt", "a.txt", "A2.TXT", "b.txt", "~tmp.txt"});
        const QStringList everyFile =
            texts({".hidden.txt", "a.txt", "A2.TXT", "b.txt", "c.log", "noext", "~tmp.txt"});
        QTest::newRow("*.txt, any case, hidden files too") << u"*.txt"_s << textFiles;
        QTest::newRow("*.TXT") << u"*.TXT"_s << textFiles;
        QTest::newRow("*.* also without a dot") << u"*.*"_s << everyFile;
        QTest::newRow("*") << u"*"_s << everyFile;
        QTest::newRow("*.log") << u"*.log"_s << texts({"c.log"});
        // A2.TXT has two characters before its dot, so ? does not match it.
        QTest::newRow("? is one character") << u"?.txt"_s << texts({"a.txt", "b.txt"});
        QTest::newRow("an answer with a dot gives two dots") << u"*..txt"_s << QStringList();
        QTest::newRow("no match") << u"*.doc"_s << QStringList();
    }

    void listFolderFiles() {
        QFETCH(QString, pattern);
        QFETCH(QStringList, expected);
        // The form with forward slashes and the native form of the same folder must list the same
        // names.
        QCOMPARE(AddFolder::ListFolderFiles(m_dir.path(), pattern), expected);
        QCOMPARE(AddFolder::ListFolderFiles(tree().native(), pattern), expected);
    }

    void listFolderFiles_missingFolder() {
        QVERIFY(
            AddFolder::ListFolderFiles(tree().native(QStringLiteral("gone")), QStringLiteral("*"))
                .isEmpty());
    }

    // A link that leads nowhere is no file to read.
    void listFolderFiles_brokenLink() {
        // The link's target does not exist, so only s2.txt may be listed in sub2.
        if (!tree().link(m_dir.path() + QStringLiteral("/missing.txt"),
                         QStringLiteral("sub2/dangling.txt")))
            QSKIP("symbolic links cannot be made here");
        QCOMPARE(
            AddFolder::ListFolderFiles(tree().native(QStringLiteral("sub2")), QStringLiteral("*")),
            texts({"s2.txt"}));
    }

    void joinPath_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        const QString sep = QDir::separator();
        QTest::newRow("folder without separator")
            << sep + u"data"_s + sep + u"logs"_s << u"a.txt"_s
            << sep + u"data"_s + sep + u"logs"_s + sep + u"a.txt"_s;
        QTest::newRow("folder with separator")
            << sep + u"data"_s + sep << u"a.txt"_s << sep + u"data"_s + sep + u"a.txt"_s;
        // The root already ends with a separator, so none is added.
        QTest::newRow("root") << QDir::toNativeSeparators(QDir::rootPath()) << u"a.txt"_s
                              << QDir::toNativeSeparators(QDir::rootPath()) + u"a.txt"_s;
        QTest::newRow("network path keeps its leading pair")
            << sep + sep + u"server"_s + sep + u"share"_s << u"b.txt"_s
            << sep + sep + u"server"_s + sep + u"share"_s + sep + u"b.txt"_s;
    }

    void joinPath() {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(AddFolder::JoinPath(folder, name), expected);
    }

    void treeFiles_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QStringList>("expected");

        const QStringList textFiles =
            texts({".hidden.txt", "a.txt", "A2.TXT", "b.txt", "sub1/s1.txt", "sub2/s2.txt",
                   "sub1/deep/d.txt", "sub2/x/x.txt"});
        // ~ names are left out whatever the pattern; "every file" below leaves out ~tmp.txt too.
        QTest::newRow("text files in walk order, no ~ names") << u""_s << u"*.txt"_s << textFiles;
        QTest::newRow("folder given with its separator") << u"/"_s << u"*.txt"_s << textFiles;
        QTest::newRow("every file")
            << u""_s << u"*.*"_s
            << texts({".hidden.txt", "a.txt", "A2.TXT", "b.txt", "c.log", "noext", "sub1/s1.txt",
                      "sub2/s2.txt", "sub1/deep/d.txt", "sub2/x/x.txt"});
        // Also drops sub1/deep/~d.txt, although * matches it.
        QTest::newRow("a subtree")
            << u"/sub1"_s << u"*"_s << texts({"sub1/s1.txt", "sub1/deep/d.txt"});
    }

    void treeFiles() {
        QFETCH(QString, folder);
        QFETCH(QString, pattern);
        QFETCH(QStringList, expected);
        const QString start = QDir::toNativeSeparators(m_dir.path() + folder);
        QStringList paths = walkedFiles(start, pattern);
        QCOMPARE(paths, tree().native(expected));
    }

    // A walk asked to stop hands over nothing more.
    void treeFiles_stopsWhenAsked_data() {
        QTest::addColumn<int>("stopAfter");
        QTest::newRow("among the first folder's files") << 2;
        QTest::newRow("after the first folder") << 4;
        QTest::newRow("a level down") << 6;
    }

    void treeFiles_stopsWhenAsked() {
        QFETCH(int, stopAfter);
        // A full walk to compare against: with this tree it hands over eight files, the root's
        // four first.
        const QStringList all = walkedFiles(m_dir.path(), QStringLiteral("*.txt"));
        std::stop_source stop;
        QStringList handed;
        // The stop is requested inside the callback, so the walk has to check the token between
        // files. Stopping after 6 ends after sub2/s2.txt, before the level of deep and x.
        AddFolder::ForEachTreeFile(m_dir.path(), QStringLiteral("*.txt"),
                                   [&](const QString& path) {
                                       handed << path;
                                       if (handed.size() == stopAfter)
                                           stop.request_stop();
                                   },
                                   {nullptr, {}, stop.get_token()});
        // Exactly the first stopAfter files of the full walk, in the same order.
        QCOMPARE(handed, all.first(stopAfter));
    }

    void treeFiles_noFolder() {
        // An empty folder path gives no files.
        QVERIFY(walkedFiles(QString(), QStringLiteral("*")).isEmpty());
    }

    void withFinalSeparator_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("expected");
        const QString sep = QDir::separator();
        QTest::newRow("added") << sep + u"data"_s << sep + u"data"_s + sep;
        QTest::newRow("kept") << sep + u"data"_s + sep << sep + u"data"_s + sep;
        // The root already ends with a separator and is returned unchanged.
        QTest::newRow("root") << QDir::toNativeSeparators(QDir::rootPath())
                              << QDir::toNativeSeparators(QDir::rootPath());
    }

    void withFinalSeparator() {
        QFETCH(QString, folder);
        QFETCH(QString, expected);
        QCOMPARE(AddFolder::WithFinalSeparator(folder), expected);
    }
};

// Runs the tests without a GUI application; the moc output is included because the QObject class
// is declared in this source file.
QTEST_GUILESS_MAIN(TestFolderWalk)
#include "tst_folderwalk.moc"
