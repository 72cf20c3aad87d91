#pragma once

#include <QString>
#include <QtGlobal>

namespace tq {

// The keys of the store, spelled as they are stored.
namespace SettingsKey {
inline constexpr char Text1[] = "Text1";
inline constexpr char Check1[] = "Check1";
inline constexpr char Combo1[] = "Combo1";
inline constexpr char Combo2[] = "Combo2";
inline constexpr char Combo3[] = "Combo3";
inline constexpr char OutputFolder[] = "Output Folder";
inline constexpr char Extension[] = "Extension";
inline constexpr char ShowAgain[] = "ShowAgain";
} // namespace SettingsKey

// The per-user store of the program's choices: application "Velmorra",
// section "Textquarry", text values. Every write goes straight to disk;
// nothing is cached.
class SettingsStore {
public:
    static constexpr char Application[] = "Velmorra";
    static constexpr char Section[] = "Textquarry";

    QString read(const QString& key, const QString& defaultValue) const;
    // A numeric default comes back as its decimal text when the key is absent.
    QString read(const QString& key, int defaultValue) const;
    // A 16-bit whole number; the default when the key is absent or its text
    // does not convert.
    qint16 readInteger(const QString& key, qint16 defaultValue) const;
    void write(const QString& key, const QString& value);
    void write(const QString& key, int value);

    // The file the store lives in.
    static QString fileName();
};

} // namespace tq
