#pragma once

#include "ResultsText.h"

#include <QString>
#include <memory>
#include <optional>

class QFileDevice;

namespace textquarry {

// The file the results are written to, kept safe from half-done writes:
// - a device, FIFO or socket that exists is opened and written directly, as a
//   shell redirection would, and never replaced by a file;
// - anything else is written to a temporary file beside it that replaces the
//   target only when every write succeeded; where no temporary file can be
//   made there but the target itself may be written, the target is written
//   directly;
// - a symbolic link is followed, so the file it points to is written and the
//   link stays.
// The first failure is kept with its real cause; once a write failed nothing
// more is written and the old file stays as it was.
class ResultsFile final : public ResultsTextSink {
public:
    explicit ResultsFile(const QString& path);
    ~ResultsFile() override;
    ResultsFile(const ResultsFile&) = delete;
    ResultsFile& operator=(const ResultsFile&) = delete;

    // Opens the file unless an earlier call tried already. Throws Failure
    // with the cause when it cannot be opened.
    void open();
    bool isOpen() const;

    // Writes, opening the file first when needed. Never throws: a failure is
    // kept for finishWriting and later writes are dropped.
    void write(QByteArrayView bytes) override;
    // Throws Failure "Bad file name or number" when the file is not open, or
    // the kept cause of a failed write.
    void finishWriting();
    // Makes the written file the target (a direct target is closed). After a
    // failed write it only discards the temporary file and keeps the old one.
    // Throws Failure when the file cannot be completed.
    void close();

    // Tells a failure that is none of the file's own (a list that could not
    // be read, memory that ran out) to stop writing and keep the old file.
    void abandon(const QString& description);

private:
    void openDirectly();
    bool tryOpenDirectly();
    void fail(const QString& description);
    void startWriteBack();

    static constexpr qint64 WriteBackBytes = 8 << 20;

    QString m_target;
    std::unique_ptr<QFileDevice> m_file;
    bool m_openTried = false;
    std::optional<QString> m_openFailure;
    std::optional<QString> m_writeFailure;
    qint64 m_written = 0;
    qint64 m_writeBackFrom = 0;
};

} // namespace textquarry
