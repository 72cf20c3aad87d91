#include "SettingsStore.h"

#include "engine/Conversions.h"
#include "engine/Failure.h"
#include "engine/ProductIdentity.h"

#include <QSettings>
#include <QStringList>
#include <memory>

namespace textquarry {

namespace {

// One store object per call: every read sees what any other store object (or
// another instance of the program) wrote, and every write reaches the disk
// before the call returns.
std::unique_ptr<QSettings> openStore() {
    auto settings = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                                QString(ProductIdentity::MakerName));
    settings->beginGroup(ProductIdentity::ApplicationTitle);
    return settings;
}

} // namespace

QString SettingsStore::read(QAnyStringView key, const QString& defaultValue) const {
    const auto settings = openStore();
    if (!settings->contains(key))
        return defaultValue;
    const QVariant value = settings->value(key);
    // A value edited outside the program may read as a list (unquoted commas);
    // it is still one text.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

QString SettingsStore::read(QAnyStringView key, int defaultValue) const {
    return read(key, QString::number(defaultValue));
}

qint16 SettingsStore::readInteger(QAnyStringView key, qint16 defaultValue) const {
    const QString text = read(key, QString::number(defaultValue));
    try {
        return ToInteger(text);
    } catch (const Failure&) {
        // Only an edit outside the program stores a value that does not
        // convert; the key's default is the sound reading of it.
        return defaultValue;
    }
}

void SettingsStore::write(QAnyStringView key, const QString& value) {
    const auto settings = openStore();
    settings->setValue(key, value);
    settings->sync();
    if (settings->status() != QSettings::NoError)
        qWarning("The setting \"%s\" could not be written to %s", qUtf8Printable(key.toString()),
                 qUtf8Printable(settings->fileName()));
}

void SettingsStore::write(QAnyStringView key, int value) {
    write(key, QString::number(value));
}

QString SettingsStore::fileName() {
    return openStore()->fileName();
}

} // namespace textquarry
