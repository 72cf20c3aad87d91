#pragma once

// The windows as a run sees them, with hooks to act in the middle of a run,
// and the files the run tests read.
#include "engine/search/FileSearch.h"
#include "engine/search/SearchRequest.h"
#include "engine/system/Failure.h"
#include "run/RunView.h"
#include "support/FaultyFiles.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <new>
#include <utility>

namespace textquarry::test {

// Writes a file of the run's list into the test's folder.
inline QString writeTestFile(const QTemporaryDir& dir, const QString& name,
                             const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write test file");
    return path;
}

using ExtractState::ModeCaptions;

// The windows as the run sees them, with hooks to act in the middle of a run.
class FakeView : public RunView, public ExtractState::RowSink {
public:
    QStringList files;
    QString word = QStringLiteral("key");
    bool caseMatters = true;
    QString mode = ModeCaptions().at(1);
    QString x = QStringLiteral("1");
    QString y = QStringLiteral("1");

    QStringList rows;
    QStringList events;
    double progressValue = -1;
    QString progressText;
    bool busy = false;
    bool stop = false; // the user's Stop
    std::function<void(int)> onFilePath;
    std::function<void(const QString&)> onRow;
    // The append of this row (counted from 0) runs out of memory, once.
    int outOfMemoryAtRow = -1;

    int fileCount() const override { return int(files.size()); }
    QString filePath(int position) const override {
        if (onFilePath)
            onFilePath(position);
        if (position < 1 || position > files.size())
            throw textquarry::Failure(QStringLiteral("Index out of bounds"));
        return files.at(position - 1);
    }
    QString searchWord() const override { return word; }
    bool matchCase() const override { return caseMatters; }
    QString modeCaption() const override { return mode; }
    QString linesAboveText() const override { return x; }
    QString linesBelowText() const override { return y; }
    ExtractState::RowSink& results() override { return *this; }
    void appendRow(QStringView row, qint64) override {
        if (rows.size() == outOfMemoryAtRow && std::exchange(outOfMemoryAtRow, -1) >= 0)
            throw std::bad_alloc();
        rows << row.toString();
        if (onRow)
            onRow(rows.last());
    }
    void setProgressValue(double percent) override { progressValue = percent; }
    void setProgressText(const QString& text) override { progressText = text; }
    void setBusyPointer(bool on) override { busy = on; }
    bool stopRequested() const override { return stop; }
    void showResultsWindow() override { events << QStringLiteral("show results"); }
    void hideMainWindow() override { events << QStringLiteral("hide main"); }
    void showNoFilesMessage() override { events << QStringLiteral("No files added."); }
};

inline const QByteArray SixLines = "alpha\r\nkey one\r\n\r\nkey two\r\nbeta\r\nkey three";

// Files read through the faults a test sets, in stretches of 500 bytes.
inline SearchBuffers faultySettings(const std::shared_ptr<FaultyFiles>& files) {
    SearchBuffers settings;
    settings.bufferBytes = 64;
    settings.stretchBytes = 500;
    settings.files = files;
    return settings;
}

// Lines of 20 bytes, each with the word and the file's name.
inline QByteArray keyLines(const QByteArray& name, int lines) {
    QByteArray text;
    for (int line = 0; line < lines; ++line)
        text += "key " + name.leftJustified(8, '.') +
                QByteArray::number(line).rightJustified(6, '0') + "\r\n";
    return text;
}

} // namespace textquarry::test
