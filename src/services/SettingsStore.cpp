#include "SettingsStore.h"

#include "engine/system/Failure.h"
#include "engine/text/Conversions.h"
#include "services/ProductIdentity.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <memory>

namespace textquarry {

QString SettingsStore::s_folder;

namespace {

// A file that is there but is no regular file, links followed. Reading a
// FIFO would wait for a writer before any window shows, and saving would
// put a new file in place of a device or FIFO; nothing else is either.
bool isOddFile(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && !info.isFile();
}

// Once for each odd file met, however many reads and writes skip it.
void warnOnce(const QString& path) {
    static QMutex lock;
    static QString warnedAbout;
    const QMutexLocker locker(&lock);
    if (warnedAbout == path)
        return;
    warnedAbout = path;
    qWarning("The settings file %s is not a regular file; it is neither read nor written, and "
             "the defaults are used.",
             qUtf8Printable(QDir::toNativeSeparators(path)));
}

// One store object per call: every read sees what any other store object (or
// another instance of the program) wrote, and every write reaches the disk
// before the call returns. None when the file must be left alone. The file
// is looked at before QSettings is made, since making it reads the file.
std::unique_ptr<QSettings> openStore() {
    const QString path = SettingsStore::fileName();
    if (isOddFile(path)) {
        warnOnce(path);
        return nullptr;
    }
    auto settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    settings->beginGroup(ProductIdentity::ApplicationTitle);
    return settings;
}

} // namespace

QString SettingsStore::read(QAnyStringView key, const QString& defaultValue) const {
    const auto settings = openStore();
    if (!settings || !settings->contains(key))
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
    if (!settings)
        return;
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
    const QString folder =
        s_folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                           : s_folder;
    return QDir(folder).filePath(QString(ProductIdentity::MakerName) + QStringLiteral(".ini"));
}

} // namespace textquarry
