/*
 * Loads a skin file as one Qt style sheet and applies it to a window. ApplyWindow does nothing
 * until a LoadSkin call has succeeded.
 */
#include "SkinFramework.h"

#include <QFile>
#include <QWidget>

namespace textquarry {

bool SkinFramework::LoadSkin(const QString& path, const QString& section) {
    Q_UNUSED(section);
    QFile file(path);
    // On a failed open the earlier sheet and loaded flag stay as they were.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qWarning("The skin file %s cannot be read: %s", qUtf8Printable(path),
                 qUtf8Printable(file.errorString()));
        return false;
    }
    // The file's bytes are taken as UTF-8.
    m_styleSheet = QString::fromUtf8(file.readAll());
    m_loaded = true;
    return true;
}

void SkinFramework::ApplyWindow(QWidget& window) const {
    if (m_loaded)
        window.setStyleSheet(m_styleSheet);
}

} // namespace textquarry
