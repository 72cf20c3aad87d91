#pragma once

#include <QString>
#include <QtGlobal>

namespace tq {

// The per-user store of the program's choices: application "Velmorra",
// section "Textquarry", text values. Every write goes straight to disk;
// nothing is cached.
class SettingsStore {
public:
    QString read(const QString& key, const QString& defaultValue) const;
    // A 16-bit whole number; the default when the key is absent or its text
    // does not convert.
    qint16 readInteger(const QString& key, qint16 defaultValue) const;
    void write(const QString& key, const QString& value);
    void write(const QString& key, int value);
};

} // namespace tq
