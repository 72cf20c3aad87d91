#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>

namespace textquarry::test {

// What one run of textquarry-cli gave.
struct ToolResult {
    int exitCode = -1; // -1 when it crashed or did not end within a minute
    QByteArray out;
    QByteArray err;
};

// Runs the tool on the arguments; meanwhile runs once it has started (to
// feed a pipe it reads, say). Its standard input is an empty pipe.
inline ToolResult runTool(const QStringList& arguments,
                          const std::function<void()>& meanwhile = {}) {
    QProcess process;
    process.start(QStringLiteral(TQ_CLI_PATH), arguments);
    if (!process.waitForStarted())
        return {};
    process.closeWriteChannel();
    if (meanwhile)
        meanwhile();
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

inline QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the test file %s", qPrintable(path));
    return path;
}

} // namespace textquarry::test
