// The command-line tool on input a text tool meets in the wild: binary files,
// one huge line, devices and pipes, links that loop, names too long, and long
// lists of paths, half of them missing. It never hangs or crashes, names what
// it could not read on standard error and exits 2 for it, and searches the
// rest.
#include "ToolRunner.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using textquarry::test::runTool;
using textquarry::test::ToolResult;

namespace {

enum class Input {
    BinaryWithNuls,
    HugeLine,
    Device,
    Pipe,
    LinkLoop,
    NameTooLong,
    ManyHalfMissing,
    FolderWithUnusableName,
    FolderTooDeep,
};

// Writes to a pipe once the tool has opened it for reading; gives up after a
// while when it never does, so that the test cannot hang.
void writeToPipe(const QString& path, const QByteArray& bytes) {
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const int pipe = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
        if (pipe >= 0) {
            const bool written =
                ::write(pipe, bytes.constData(), size_t(bytes.size())) == ssize_t(bytes.size());
            ::close(pipe);
            if (!written)
                qWarning("the pipe took only part of the text");
            return;
        }
        QThread::msleep(10);
    }
    qWarning("the tool never opened the pipe");
}

void writeAt(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the test file %s", qPrintable(path));
}

// A file at the bottom of folders nested deeper than any path may be long,
// made level by level relative to the one above.
void writeTooDeep(const QString& folder, const QByteArray& bytes) {
    int level = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    const QByteArray name(200, 'd');
    for (int depth = 0; level >= 0 && depth < 25; ++depth) {
        ::mkdirat(level, name.constData(), 0700);
        const int below = ::openat(level, name.constData(), O_RDONLY | O_DIRECTORY);
        ::close(level);
        level = below;
    }
    const int file = level < 0 ? -1 : ::openat(level, "deep.txt", O_WRONLY | O_CREAT, 0600);
    const bool written =
        file >= 0 && ::write(file, bytes.constData(), size_t(bytes.size())) == bytes.size();
    ::close(file);
    ::close(level);
    if (!written)
        qFatal("cannot make the deep test tree in %s", qPrintable(folder));
}

} // namespace

Q_DECLARE_METATYPE(Input)

class TestCliBadInput : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void survivesBadInput_data();
    void survivesBadInput();
};

void TestCliBadInput::survivesBadInput_data() {
    QTest::addColumn<Input>("input");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("complaint"); // what standard error says, "" for nothing

    QTest::newRow("binary file with NULs, printed with -a")
        << Input::BinaryWithNuls << 0 << QByteArray();
    QTest::newRow("100 MB in one line") << Input::HugeLine << 0 << QByteArray();
    QTest::newRow("a device is named, not read") << Input::Device << 2 << QByteArray("device");
    QTest::newRow("a pipe is read to its end") << Input::Pipe << 0 << QByteArray();
    QTest::newRow("a link to itself is named")
        << Input::LinkLoop << 2 << QByteArray("Too many levels of symbolic links");
    QTest::newRow("a name too long is named")
        << Input::NameTooLong << 2 << QByteArray("File name too long");
    QTest::newRow("10,000 paths, half missing, are named")
        << Input::ManyHalfMissing << 2 << QByteArray("f9999.txt: No such file or directory\n");
    QTest::newRow("a name the walk cannot use is named")
        << Input::FolderWithUnusableName << 2
        << QByteArray("Name not valid in the file system's encoding");
    QTest::newRow("a file too deep in a folder is named")
        << Input::FolderTooDeep << 2 << QByteArray("File name too long");
}

void TestCliBadInput::survivesBadInput() {
    QFETCH(Input, input);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, complaint);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("input"));
    QStringList arguments{QStringLiteral("-w"), QStringLiteral("Zorvan")};
    std::function<void()> meanwhile;
    QByteArray expectedOut;

    switch (input) {
    case Input::BinaryWithNuls: {
        const QByteArray bytes("\0\x01Zorvan\0\xff\r\n\0\0\r\nno", 18);
        writeAt(path, bytes);
        arguments << QStringLiteral("-a");
        expectedOut = QByteArray("\0\x01Zorvan\0\xc3\xbf\n\n", 13);
        break;
    }
    case Input::HugeLine: {
        QByteArray line(100 * 1000 * 1000, 'x');
        line.replace(line.size() / 2, 6, "Zorvan");
        writeAt(path, line);
        expectedOut = line + "\n\n";
        break;
    }
    case Input::Device:
        if (geteuid() != 0)
            QSKIP("making a device node needs root");
        // The zero device's numbers: reading it would never end.
        QVERIFY(::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0666, makedev(1, 5)) == 0);
        break;
    case Input::Pipe:
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        meanwhile = [path] { writeToPipe(path, "one\r\nZorvan in a pipe\r\n"); };
        expectedOut = "Zorvan in a pipe\n\n";
        break;
    case Input::LinkLoop:
        QVERIFY(QFile::link(path, path));
        break;
    case Input::NameTooLong:
        arguments << dir.filePath(QString(5000, u'n'));
        break;
    case Input::ManyHalfMissing:
        for (int index = 0; index < 10000; ++index) {
            const QString file = dir.filePath(QStringLiteral("f%1.txt").arg(index));
            if (index % 2 == 0) {
                writeAt(file, QByteArrayLiteral("Zorvan ") + QByteArray::number(index));
                expectedOut += "Zorvan " + QByteArray::number(index) + "\n\n";
            }
            arguments << file;
        }
        break;
    case Input::FolderWithUnusableName:
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("input")));
        writeAt(path + QStringLiteral("/good.txt"), "Zorvan here");
        {
            // A name whose bytes are no UTF-8, which Qt cannot give a path for.
            const int file =
                ::open(QFile::encodeName(path) + "/bad\xff.txt", O_WRONLY | O_CREAT, 0600);
            QVERIFY(file >= 0 && ::write(file, "Zorvan lost\n", 12) == 12);
            ::close(file);
        }
        expectedOut = "Zorvan here\n\n";
        break;
    case Input::FolderTooDeep:
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("input")));
        writeAt(path + QStringLiteral("/near.txt"), "Zorvan near");
        writeTooDeep(path, "Zorvan deep\n");
        expectedOut = "Zorvan near\n\n";
        break;
    }
    if (input != Input::NameTooLong && input != Input::ManyHalfMissing)
        arguments << path;

    const ToolResult result = runTool(arguments, meanwhile);

    QCOMPARE(result.exitCode, exitCode);
    if (complaint.isEmpty())
        QCOMPARE(result.err, QByteArray());
    else
        QVERIFY2(result.err.contains(complaint), result.err.constData());
    QCOMPARE(result.out.size(), expectedOut.size());
    QVERIFY(result.out == expectedOut);
    // Names Qt cannot give a path for and trees too deep for one are removed
    // by a tool that goes by the bytes and folder by folder.
    QCOMPARE(QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), dir.path()}), 0);
}

QTEST_GUILESS_MAIN(TestCliBadInput)
#include "tst_cli_badinput.moc"
