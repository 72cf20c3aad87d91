#pragma once

#include "services/StoredKeys.h"

#include <QAnyStringView>
#include <QString>
#include <QtGlobal>

namespace textquarry {

namespace test {
class SettingsFolder;
}

// The per-user store of the program's choices: application the maker's
// name, section the program's title, keys from SettingsKey, text values.
// Every write goes straight to disk; nothing is cached. A store file that
// exists but is no regular file (a FIFO, a device, a link to one of them) is
// neither read nor written: reads give the defaults, writes are dropped, and
// one warning on standard error names the file.
class SettingsStore {
public:
    QString read(QAnyStringView key, const QString& defaultValue) const;
    // A numeric default comes back as its decimal text when the key is absent.
    QString read(QAnyStringView key, int defaultValue) const;
    // A 16-bit whole number; the default when the key is absent or its text
    // does not convert.
    qint16 readInteger(QAnyStringView key, qint16 defaultValue) const;
    void write(QAnyStringView key, const QString& value);
    void write(QAnyStringView key, int value);

    // The file the store lives in: the maker's name with ".ini" in the
    // user's configuration folder. Found without opening it.
    static QString fileName();

private:
    friend class test::SettingsFolder;
    // The folder the store lives in when not the user's configuration
    // folder ("").
    static QString s_folder;
};

} // namespace textquarry
