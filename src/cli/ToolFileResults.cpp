/*
 * Routes each searched file's parts to the tool's outlets. beginFile notes the list's item count
 * and the shown path, then opens the document on the row sink. takePart then does one of three
 * things: it gives a single binary-file notice, copies a part's prepared text to the printer, or
 * replays the part's rows into the sink. endFile reports a read failure or a missing file through
 * the error callback and clears m_allRead. Calls run beginFile, then takePart for each part, then
 * endFile.
 */
#include "ToolFileResults.h"

#include "PathMessages.h"
#include "engine/rows/RowTable.h"
#include "engine/rows/Utf8Rows.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace textquarry::cli {

namespace {

// Why a path the search found missing is not there, in the system's words
// ("No such file or directory", "Not a directory").
QString MissingCause(const QString& path) {
    struct stat info {};
    const QByteArray name = QFile::encodeName(path);
    // A name holding a NUL byte, as the standard-input path does, cannot go to stat and gets
    // ENOENT. If stat finds the path after all, the cause is ENOENT as well.
    const int error = !name.contains('\0') && ::stat(name.constData(), &info) != 0 ? errno : ENOENT;
    return QString::fromLocal8Bit(std::strerror(error));
}

// Tells whether a replayed part holds a row, without keeping any.
class RowPresence final : public ExtractState::RowSink {
public:
    void appendRow(QStringView, qint64) override { m_found = true; }
    void appendWindows1252Row(QByteArrayView, qint64) override { m_found = true; }
    bool found() const { return m_found; }

private:
    bool m_found = false;
};

} // namespace

ToolFileResults::ToolFileResults(Outlets outlets, std::function<void(const QString&)> error)
    : m_outlets(outlets), m_error(std::move(error)) {}

void ToolFileResults::beginFile(const SearchedFile& file) {
    // Noted so that endFile can drop the items a failed file added.
    if (m_outlets.list)
        m_rowsBefore = m_outlets.list->itemCount();
    m_shownPath = ShownPath(file.path);
    // Notices are given only when an outlet exists for them and the file held a NUL byte.
    m_binary = m_outlets.binaryNotices && file.holdsNul;
    m_noticed = false;
    m_outlets.rows.beginDocument(m_shownPath);
}

bool ToolFileResults::holdsRows(const SearchedPart& part) const {
    // With a printer, the part's row count answers; otherwise the rows are replayed into a sink
    // that only notes that one arrived.
    if (m_outlets.printer)
        return part.textRows > 0;
    RowPresence presence;
    part.replayRows(presence);
    return presence.found();
}

void ToolFileResults::takePart(SearchedPart& part) {
    if (m_binary) {
        // Gives at most one notice per file, and only once a part holds a row; a binary file's
        // rows themselves are never passed on.
        if (!m_noticed && holdsRows(part)) {
            m_noticed = true;
            QByteArray notice;
            Utf8Rows::appendUtf8(notice,
                                 QString(m_shownPath + QStringLiteral(": binary file matches")));
            notice.append(m_outlets.terminator);
            m_outlets.binaryNotices->appendText(notice, 1);
        }
        return;
    }
    if (m_outlets.printer) {
        // A part without rows may hold no text at all: nothing to copy.
        if (!part.text.isEmpty())
            m_outlets.printer->appendText(part.text, part.textRows);
    } else
        part.replayRows(m_outlets.rows);
}

void ToolFileResults::endFile(const SearchedFile& file, const std::optional<QString>& failure) {
    if (failure) {
        if (m_outlets.list)
            m_outlets.list->removeItemsFrom(m_rowsBefore + 1);
        m_error(PathProblem(file.path, *failure));
        m_allRead = false;
    } else if (file.identity.kind == FileIdentity::Kind::Missing) {
        m_error(PathProblem(file.path, MissingCause(file.path)));
        m_allRead = false;
    }
}

} // namespace textquarry::cli
