// The tool as a user with grep's habits meets it, one row per habit: it never
// writes the results over an input file, takes the search word first,
// reads standard input, names what it could not read by path and cause,
// prints one line for a binary file, maps -A/-B/-C to the modes and colours
// the word where a terminal shows it. Each run is in a folder of its own,
// which holds afterwards exactly what it held before, plus the one file the
// row writes.
#include "SixLineDocument.h"
#include "ToolRunner.h"
#include "support/DocumentBytes.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

using textquarry::test::Blocks;
using textquarry::test::markedUtf16;
using textquarry::test::rowsOf;
using textquarry::test::ToolResult;

namespace {

// Where the tool's standard output goes.
enum class Screen { Pipe, Terminal, TerminalWithNoColor };

const QByteArray Binary("\x7f"
                        "ELF\0\0\r\nkey one\r\nplain\r\n",
                        24);

// A file whose NUL byte stands at `offset`, after a first line with the word.
QByteArray nulAt(qsizetype offset, const QByteArray& firstLine) {
    // Pads with 'x' so the NUL lands exactly at index `offset`; offset must be at least the first
    // line's length. With "key in\r\n" (8 bytes) and 65535, that is 65527 x's and the NUL as the
    // last byte of the first 64 KiB; 65536 puts it one byte past.
    return firstLine + QByteArray(offset - firstLine.size(), 'x') + '\0';
}

// The files every row starts from, by name; "->" starts a link's target.
QMap<QString, QByteArray> fixtures() {
    // Names are relative to the row's folder; "dir/a.txt" puts one file in a subfolder for the
    // folder-walk rows, and the link targets are relative, so they resolve beside the link.
    const std::pair<const char*, QByteArray> files[] = {
        {"six.txt", textquarry::test::SixLineDocument},
        {"dir/a.txt", "a key\r\n"},
        {"bin.dat", Binary},
        {"edge-in.dat", nulAt(65535, "key in\r\n")},
        {"edge-out.dat", nulAt(65536, "key out\r\n")},
        {"utf16.txt", markedUtf16(QStringLiteral("key \u03a9\r\nend"))},
        {"marks.txt", "\xc4pfel und \xe4pfel\r\nkey\r\n"},
        {"link.txt", "->six.txt"},
        {"loop", "->loop"}};
    // A QMap, so the files come back sorted by name.
    QMap<QString, QByteArray> byName;
    for (const auto& [name, bytes] : files)
        byName.insert(QString::fromUtf8(name), bytes);
    return byName;
}

void makeFixtures(const QString& folder) {
    const QMap<QString, QByteArray> files = fixtures();
    for (auto file = files.begin(); file != files.end(); ++file) {
        const QString path = folder + QLatin1Char('/') + file.key();
        // Makes the parent folder first, so that names with a slash such as "dir/a.txt" can be
        // written.
        QDir().mkpath(QFileInfo(path).path());
        if (file.value().startsWith("->")) {
            // Makes the link with the target as written; a failure to make it is not checked here.
            QFile::link(QString::fromUtf8(file.value().mid(2)), path);
            continue;
        }
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(file.value()) != file.value().size())
            qFatal("cannot write %s", qPrintable(path));
    }
}

// Every file and link in the folder, by relative name, with its bytes (a
// link by its target).
QMap<QString, QByteArray> contents(const QString& folder) {
    QMap<QString, QByteArray> found;
    // System is needed on Unix to list broken links such as "loop", and Hidden to list dot-files,
    // so any stray file the tool leaves shows up.
    QDirIterator walk(folder, QDir::Files | QDir::System | QDir::Hidden,
                      QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QFileInfo info(walk.next());
        const QString name = QDir(folder).relativeFilePath(info.filePath());
        if (info.isSymLink()) {
            // symLinkTarget gives an absolute path; stripping the folder prefix turns
            // "/tmp/x/six.txt" back into the fixture's "->six.txt" form.
            found[name] = "->" + QFile::encodeName(QFile::symLinkTarget(info.filePath()))
                                     .replace(QFile::encodeName(folder + QLatin1Char('/')), "");
            continue;
        }
        QFile file(info.filePath());
        // A file that cannot be read still gets an entry, so it is still compared before and
        // after.
        found[name] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable");
    }
    return found;
}

// Runs the tool in a folder, with the input on a pipe or a file as standard
// input, and its output on a pipe or a terminal.
ToolResult runIn(const QString& folder, const QStringList& arguments, const QByteArray& input,
                 const QString& inputFile, Screen screen) {
    QProcess process;
    // Runs in the fixture folder, so the relative paths in the arguments and in the expected
    // messages match as written.
    process.setWorkingDirectory(folder);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The inherited NO_COLOR and TERM would otherwise decide the colour rows; only
    // TerminalWithNoColor sets NO_COLOR.
    environment.remove(QStringLiteral("NO_COLOR"));
    environment.insert(QStringLiteral("TERM"), QStringLiteral("xterm"));
    if (screen == Screen::TerminalWithNoColor)
        environment.insert(QStringLiteral("NO_COLOR"), QStringLiteral("1"));
    process.setProcessEnvironment(environment);
    // A file as standard input replaces the pipe; the `input` bytes are then never written.
    if (!inputFile.isEmpty())
        process.setStandardInputFile(folder + QLatin1Char('/') + inputFile);
    int terminal = -1;
    int screenSide = -1;
    if (screen != Screen::Pipe) {
        // A pseudo-terminal: `terminal` is the master the test reads, `screenSide` the slave the
        // tool writes to. Both are close-on-exec, so the tool inherits neither.
        terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (terminal < 0 || ::grantpt(terminal) != 0 || ::unlockpt(terminal) != 0)
            return {};
        ::fcntl(terminal, F_SETFD, FD_CLOEXEC);
        screenSide = ::open(::ptsname(terminal), O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios mode{};
        ::tcgetattr(screenSide, &mode);
        ::cfmakeraw(&mode); // line feeds as they are
        ::tcsetattr(screenSide, TCSANOW, &mode);
        // Runs in the child before exec; dup2 makes the slave its standard output, and the
        // duplicate does not keep close-on-exec, so only it survives exec and the tool sees a
        // terminal.
        process.setChildProcessModifier([screenSide] { ::dup2(screenSide, STDOUT_FILENO); });
    }
    process.start(QStringLiteral(TQ_CLI_PATH), arguments);
    if (!process.waitForStarted())
        return {};
    // Closing the write channel gives the tool end of file after the piped bytes, so a run that
    // reads standard input can end.
    if (inputFile.isEmpty()) {
        process.write(input);
        process.closeWriteChannel();
    }
    // A run that does not end within a minute, or crashes, gets exit code -1, which no row
    // expects.
    const bool ended = process.waitForFinished(60000);
    ToolResult result{ended && process.exitStatus() == QProcess::NormalExit ? process.exitCode()
                                                                            : -1,
                      process.readAllStandardOutput(), process.readAllStandardError()};
    if (terminal >= 0) {
        ::close(screenSide);
        char buffer[4096];
        // The terminal's output replaces nothing: QProcess saw no standard output, so result.out
        // is empty before this.
        for (ssize_t read = 0; (read = ::read(terminal, buffer, sizeof buffer)) > 0;)
            result.out.append(buffer, read);
        ::close(terminal);
    }
    return result;
}

QByteArray marked(const QByteArray& text) {
    // grep's default match colours: bold red (01;31), each sequence followed by
    // erase-to-end-of-line, then a reset.
    return "\033[01;31m\033[K" + text + "\033[m\033[K";
}

QByteArray label(const char* colour, const QByteArray& text) {
    // A label as grep colours it: the text in `colour` (35 for file names, 32 for line numbers),
    // then the ':' separator in cyan (36).
    return colour + text + "\033[m\033[K\033[36m\033[K:\033[m\033[K";
}

} // namespace

// Needed so that Screen can be a test-data column.
Q_DECLARE_METATYPE(Screen)

class TestCliHabits : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void habits_data();
    void habits();
};

void TestCliHabits::habits_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");  // on a pipe
    QTest::addColumn<QString>("inputFile"); // a file as standard input instead
    QTest::addColumn<Screen>("screen");     // where standard output goes
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("out");  // standard output, exactly
    QTest::addColumn<QByteArray>("err");  // standard error, exactly or (with "...") its start
    QTest::addColumn<QString>("written"); // the file the run writes, if any
    QTest::addColumn<QByteArray>("writtenBytes");

    // The arguments are split at blanks.
    const auto row = [](const char* name, const char* arguments, int exitCode,
                        const QByteArray& out, const QByteArray& err = {},
                        const QByteArray& input = {}, const char* inputFile = "",
                        Screen screen = Screen::Pipe, const char* written = "",
                        const QByteArray& writtenBytes = {}) {
        // Splitting at single blanks means no argument can hold a blank or be empty; the defaults
        // make a piped, standard-input-less row that writes no file.
        QTest::newRow(name) << QString::fromUtf8(arguments).split(QLatin1Char(' ')) << input
                            << QString::fromUtf8(inputFile) << screen << exitCode << out << err
                            << QString::fromUtf8(written) << writtenBytes;
    };
    const QByteArray sixRows = rowsOf({{1}, {3}, {5}});
    const QByteArray fromPipe("x\r\nkey in\r\n");
    const QByteArray e("textquarry-cli: ");

    // Never write over an input.
    const QByteArray overSix = e + "-o six.txt would write over the input file ";
    // Each refused -o ends with exit 2 and no output, and the folder comparison shows six.txt
    // unchanged.
    row("-o onto its input", "-o six.txt -w key six.txt", 2, "",
        overSix + "six.txt; nothing was read or written\n");
    // link.txt resolves to six.txt, so the message names the input it would overwrite, not the
    // link.
    row("-o onto its input through a link", "-o link.txt -w key six.txt", 2, "",
        e + "-o link.txt would write over the input file six.txt; nothing was read or written\n");
    row("-o onto a file a folder walk finds", "-o dir/a.txt -w key dir", 2, "",
        e + "-o dir/a.txt would write over the input file dir/a.txt; nothing was read or "
            "written\n");
    // Here six.txt reaches the tool only as standard input, and the message calls it "(standard
    // input)".
    row("-o onto the file on standard input", "-o six.txt -w key", 2, "",
        overSix + "(standard input); nothing was read or written\n", {}, "six.txt");
    row("-o -w is refused, naming ./-w", "-o -w key six.txt", 2, "",
        e + "-o -w: a file name that starts with \"-\" looks like an option; write -o ./-w (or "
            "--output=-w) for a file of that name\n");
    row("-o - is refused, naming ./-", "-o - key six.txt", 2, "",
        e + "-o -: the results file is not written to standard output (without -o the rows are "
            "printed there); for a file named \"-\" write -o ./-\n");
    QByteArray results;
    // Each cell is padded to the longest cell, "key three" (9), then a tab and CR LF: "Results"
    // gets two spaces, an empty cell nine.
    for (const char* cell : {"Results", "key one", "", "key two", "", "key three", ""})
        results += QByteArray(cell).leftJustified(9, ' ') + "\t\r\n";
    // With "=" the value starting with "-" is taken as the file name, so the run writes a file
    // called "-x".
    row("--output=-x writes a file of that name", "--output=-x key six.txt", 0, "", {}, {}, "",
        Screen::Pipe, "-x", results);

    // grep's word order, -i, and the context flags.
    row("the first operand is the word", "key six.txt", 0, sixRows);
    row("-i is accepted", "-i -w KEY six.txt", 0, sixRows);
    // The later of -i and -c wins: here case is ignored; in the next row -c comes last, "KEY"
    // matches nothing, and the exit is 1.
    row("-i after -c ignores case", "-c -i KEY six.txt", 0, sixRows);
    row("-c after -i matches case", "-i -c -w KEY six.txt", 1, "");
    row("-B 1 is mode 2", "-B 1 key six.txt", 0, rowsOf({{0, 1}, {3}, {4, 5}}));
    row("-A 1 is mode 5", "-A 1 key six.txt", 0, rowsOf({{1}, {3, 4}, {5}}));
    row("-C 1 is mode 9", "-C 1 key six.txt", 0, rowsOf({{0, 1}, {3, 4}, {4, 5}}));
    row("-C 3 -A 1 is mode 8", "-C 3 -A 1 key six.txt", 0,
        rowsOf({{0, 1}, {0, 1, 3, 4}, {3, 4, 5}}));
    row("-B 2 -A 1, which no fixed mode has, is mode 0", "-B 2 -A 1 key six.txt", 0,
        rowsOf({{0, 1}, {1, 3, 4}, {3, 4, 5}}));
    row("-m 2 takes -B 1", "-m 2 -B 1 key six.txt", 0, rowsOf({{0, 1}, {3}, {4, 5}}));
    // Mode 5 is one below (as -A 1 shows), so -B 1 does not fit it; the "..." makes only the start
    // of the listing checked.
    row("-m 5 does not take -B 1: the modes are listed", "-m 5 -B 1 key six.txt", 2, "",
        e + "mode 5 does not take 1 line(s) above and 0 below each match; the modes and the "
            "flags that choose them:\n   0  -B X -A Y  Extract line which...");

    // Standard input.
    row("no path reads standard input", "-w key", 0, "key in\n\n", {}, fromPipe);
    row("- reads standard input among the paths", "-w key six.txt -", 0, sixRows + "key in\n\n", {},
        fromPipe);
    row("-H -n name standard input", "-H -n -w key", 0, "(standard input):2:key in\n\n", {},
        fromPipe);
    // Each row is one JSON object; the empty row after a block has a null line and empty text.
    row("--json names standard input", "--json -w key", 0,
        "{\"file\": \"(standard input)\", \"line\": 2, \"text\": \"key in\"}\n"
        "{\"file\": \"(standard input)\", \"line\": null, \"text\": \"\"}\n",
        {}, fromPipe);
    // The first byte marks the piped bytes as UTF-16; the row comes out in UTF-8, the mark
    // included as its three UTF-8 bytes.
    row("standard input is UTF-16 by its first byte", "-w ey", 0, "\xef\xbb\xbfkey \xce\xa9\n\n",
        {}, markedUtf16(QStringLiteral("key \u03a9\r\nend")));
    row("a file as standard input", "-w key", 0, sixRows, {}, {}, "six.txt");

    // Failures named by path and cause.
    row("a missing file is named", "-w key missing.txt six.txt", 2, sixRows,
        e + "missing.txt: No such file or directory\n");
    row("a path below a file is named", "-w key six.txt/x", 2, "",
        e + "six.txt/x: Not a directory\n");
    row("a file that cannot be opened: path, then cause", "-w key loop", 2, "",
        e + "loop: Too many levels of symbolic links\n");
    row("the results file by its path, no procedure", "-w key -o none/out.txt six.txt", 2, "",
        e + "none/out.txt: No such file or directory\n");
    row("-j says what it takes", "-j 300 -w key six.txt", 2, "",
        e + "-j needs a number from 1 to 256, or 0 for one per core, not \"300\"\n");

    // Binary files.
    row("a binary file says it matches", "-w key bin.dat six.txt", 0,
        "bin.dat: binary file matches\n" + sixRows);
    row("-a prints a binary file's rows", "-a -w key bin.dat", 0, "key one\n\n");
    row("binary standard input says it matches", "-w key", 0,
        "(standard input): binary file matches\n", {}, Binary);
    row("--json keeps a binary file's rows", "--json -w key", 0,
        "{\"file\": \"(standard input)\", \"line\": 2, \"text\": \"key one\"}\n"
        "{\"file\": \"(standard input)\", \"line\": null, \"text\": \"\"}\n",
        {}, Binary);
    row("-o keeps a binary file's rows", "-o out.txt -w key", 0, "", {}, Binary, "", Screen::Pipe,
        "out.txt", "Results\t\r\nkey one\t\r\n       \t\r\n");
    // edge-in.dat's NUL is at index 65535, inside the first 64 KiB, so it is binary;
    // edge-out.dat's is at 65536, so its row prints; utf16.txt holds NULs but is not 8-bit, so it
    // prints too.
    row("a NUL within the first 64 KiB only, of 8-bit files only",
        "-w key edge-in.dat edge-out.dat utf16.txt", 0,
        "edge-in.dat: binary file matches\nkey out\n\n\xef\xbb\xbfkey \xce\xa9\n\n");

    // Colour.
    row("--color=always marks the word and the labels", "--color=always -H -n -w key dir/a.txt", 0,
        label("\033[35m\033[K", "dir/a.txt") + label("\033[32m\033[K", "1") + "a " + marked("key") +
            "\n\n");
    // marks.txt is in 8-bit bytes; the word comes in UTF-8, and both "Äpfel" and "äpfel" are
    // marked and printed in UTF-8.
    row("every occurrence, case ignored as the search ignores it",
        "--color=always -w \xc3\xa4pfel marks.txt", 0,
        marked("\xc3\x84pfel") + " und " + marked("\xc3\xa4pfel") + "\n\n");
    row("in UTF-16 rows", "--color=always -w \xcf\x89 utf16.txt", 0,
        "\xef\xbb\xbfkey " + marked("\xce\xa9") + "\n\n");
    row("--color=auto on a pipe: none", "--color=auto -w key dir/a.txt", 0, "a key\n\n");
    row("a bare --color is auto", "-w key --color dir/a.txt", 0, "a key\n\n");
    row("none in JSON", "--color=always --json -w key dir/a.txt", 0,
        "{\"file\": \"dir/a.txt\", \"line\": 1, \"text\": \"a key\"}\n"
        "{\"file\": \"dir/a.txt\", \"line\": null, \"text\": \"\"}\n");
    // Without --color the terminal gets colour, as --color=auto would give it.
    row("colour on a terminal", "-w key dir/a.txt", 0, "a " + marked("key") + "\n\n", {}, {}, "",
        Screen::Terminal);
    row("NO_COLOR on a terminal: none", "--color=auto -w key dir/a.txt", 0, "a key\n\n", {}, {}, "",
        Screen::TerminalWithNoColor);
}

void TestCliHabits::habits() {
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(QString, inputFile);
    QFETCH(Screen, screen);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    QFETCH(QString, written);
    QFETCH(QByteArray, writtenBytes);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Every row gets fresh fixtures in its own folder, so no row sees another row's results file.
    makeFixtures(dir.path());
    const QMap<QString, QByteArray> before = contents(dir.path());

    const ToolResult result = runIn(dir.path(), arguments, input, inputFile, screen);

    QCOMPARE(result.out, out);
    // An expected error ending in "..." is compared only up to the dots.
    if (err.endsWith("..."))
        QVERIFY2(result.err.startsWith(err.chopped(3)), result.err.constData());
    else
        QCOMPARE(result.err, err);
    QCOMPARE(result.exitCode, exitCode);
    QMap<QString, QByteArray> after = before;
    if (!written.isEmpty())
        after[written] = writtenBytes;
    // Comparing the whole folder catches an input written over and any file the row was not meant
    // to leave.
    QCOMPARE(contents(dir.path()), after);
}

QTEST_GUILESS_MAIN(TestCliHabits)
#include "tst_cli_habits.moc"
