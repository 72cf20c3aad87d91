#pragma once

#include "services/SettingsStore.h"
#include "support/ScriptedPlatform.h"

#include <QString>
#include <QStringList>

namespace textquarry::test {

// What the store gives for a key that was never written.
inline const QString& absentValue() {
    static const QString absent = QStringLiteral("<absent>");
    return absent;
}

inline QString stored(const char* key) {
    return SettingsStore().read(QString::fromLatin1(key), absentValue());
}

inline void store(const char* key, const QString& value) {
    SettingsStore().write(QString::fromLatin1(key), value);
}

// The line numbers of the "Application Error" boxes shown so far.
inline QList<int> failureLines(const ScriptedPlatform& platform) {
    QList<int> lines;
    for (const auto& message : platform.messages()) {
        if (message.title == QStringLiteral("Application Error"))
            lines.append(
                message.text.section(QStringLiteral("at line "), 1).section(u'\r', 0, 0).toInt());
    }
    return lines;
}

// The texts of the message boxes that are not failure reports.
inline QStringList plainMessages(const ScriptedPlatform& platform) {
    QStringList texts;
    for (const auto& message : platform.messages()) {
        if (message.title != QStringLiteral("Application Error"))
            texts.append(message.text);
    }
    return texts;
}

} // namespace textquarry::test
