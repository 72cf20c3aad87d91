/*
 * Keeps the user's text format through a fresh SettingsStore on each call, builds the tooltip text
 * for each format, and refreshes tooltips just before they show.
 */
#include "TextFormatSetting.h"

#include "SettingsStore.h"

#include <QEvent>

namespace textquarry {

TextFormat StoredTextFormat() {
    const QString stored =
        SettingsStore().read(SettingsKey::TextFormat, NameOf(TextFormat::Windows));
    // A stored name that TextFormatNamed does not accept reads as Windows text.
    return TextFormatNamed(stored).value_or(TextFormat::Windows);
}

void StoreTextFormat(TextFormat format) {
    SettingsStore().write(SettingsKey::TextFormat, NameOf(format));
}

QString ReadingTip(TextFormat format) {
    // Any format other than Linux gets the Windows text.
    if (format == TextFormat::Linux)
        return QStringLiteral("Files are read as Linux text:\n"
                              "UTF-8 (else Windows-1252) or UTF-16,\n"
                              "lines ending at LF.");
    return QStringLiteral("Files are read as Windows text:\n"
                          "Windows-1252 or UTF-16,\n"
                          "lines ending at CR LF.");
}

QString SavingTip(TextFormat format) {
    if (format == TextFormat::Linux)
        return QStringLiteral("Results are saved as Linux text:\n"
                              "UTF-8, lines ending at LF.");
    return QStringLiteral("Results are saved as Windows text:\n"
                          "Windows-1252, lines ending at CR LF.");
}

bool ToolTipRefresh::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ToolTip)
        m_refresh();
    // The event is passed on unchanged, so the tooltip still shows, now with the refreshed text.
    return QObject::eventFilter(watched, event);
}

} // namespace textquarry
