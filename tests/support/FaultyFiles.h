#pragma once

#include "engine/system/Failure.h"
#include "engine/system/InputFile.h"

#include <QDir>
#include <QHash>
#include <QString>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace textquarry::test {

// The file system as the search sees it, with faults where a test puts them:
// a file whose reads fail from a chosen offset on, one that comes up short
// from an offset on (as if cut there while it was read), something done once
// when a read first reaches an offset (renaming another file over the path,
// say), and an open that waits until the test lets it go. Counts the opens
// of every path. Safe to use from the searching threads.
class FaultyFiles final : public FileOpener {
public:
    enum class Fault { None, ReadFails, ComesUpShort };

    void failReads(const QString& path, qint64 offset) { setFault(path, Fault::ReadFails, offset); }
    void cutShort(const QString& path, qint64 offset) {
        setFault(path, Fault::ComesUpShort, offset);
    }
    // Runs action once, on the searching thread, before the first read of
    // the path that reaches offset.
    void atOffset(const QString& path, qint64 offset, std::function<void()> action) {
        const std::lock_guard lock(m_mutex);
        m_rules[path].actionOffset = offset;
        m_rules[path].action = std::move(action);
    }
    // Opens of the path wait until release() is called.
    void holdOpen(const QString& path) {
        const std::lock_guard lock(m_mutex);
        m_rules[path].held = true;
    }
    void release() {
        const std::lock_guard lock(m_mutex);
        for (Rule& rule : m_rules)
            rule.held = false;
        m_released.notify_all();
    }
    bool waitingToOpen(const QString& path) const {
        const std::lock_guard lock(m_mutex);
        return m_waiting.contains(path);
    }
    int opens(const QString& path) const {
        const std::lock_guard lock(m_mutex);
        return m_opens.value(path);
    }
    int totalOpens() const {
        const std::lock_guard lock(m_mutex);
        int total = 0;
        for (const int count : m_opens)
            total += count;
        return total;
    }

    OpenedFile open(const QString& path) override {
        {
            std::unique_lock lock(m_mutex);
            ++m_opens[path];
            m_waiting.insert(path, true);
            m_released.wait(lock, [&] { return !m_rules.value(path).held; });
            m_waiting.remove(path);
        }
        OpenedFile opened = FileOpener::system()->open(path);
        if (opened.file)
            opened.file = std::make_unique<File>(std::move(opened.file), path, *this);
        return opened;
    }
    FileIdentity identify(const QString& path) override {
        return FileOpener::system()->identify(path);
    }

private:
    struct Rule {
        Fault fault = Fault::None;
        qint64 faultOffset = 0;
        qint64 actionOffset = 0;
        std::function<void()> action;
        bool held = false;
    };

    class File final : public InputFile {
    public:
        File(std::unique_ptr<InputFile> real, QString path, FaultyFiles& files)
            : m_real(std::move(real)), m_path(std::move(path)), m_files(files) {}
        qint64 read(qint64 offset, char* out, qint64 count) override {
            const Rule rule = m_files.takeRule(m_path, offset + count);
            if (rule.action)
                rule.action();
            if (rule.fault != Fault::None && offset + count > rule.faultOffset) {
                if (rule.fault == Fault::ReadFails)
                    throwFailure(QStringLiteral("Input/output error: %1")
                                     .arg(QDir::toNativeSeparators(m_path)));
                count = std::max<qint64>(rule.faultOffset - offset, 0);
            }
            return m_real->read(offset, out, count);
        }

    private:
        std::unique_ptr<InputFile> m_real;
        QString m_path;
        FaultyFiles& m_files;
    };

    void setFault(const QString& path, Fault fault, qint64 offset) {
        const std::lock_guard lock(m_mutex);
        m_rules[path].fault = fault;
        m_rules[path].faultOffset = offset;
    }
    // The path's rule for a read that reaches `end`; its action goes with
    // the first read that reaches the action's offset.
    Rule takeRule(const QString& path, qint64 end) {
        const std::lock_guard lock(m_mutex);
        Rule& rule = m_rules[path];
        Rule copy = rule;
        if (rule.action && end > rule.actionOffset)
            rule.action = nullptr;
        else
            copy.action = nullptr;
        return copy;
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    QHash<QString, Rule> m_rules;
    QHash<QString, int> m_opens;
    QHash<QString, bool> m_waiting;
};

} // namespace textquarry::test
