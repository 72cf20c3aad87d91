#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

namespace textquarry::test {

// Makes files and folders below a root folder for the folder-walk tests.
// Paths are given with "/" and come back in the platform's native form.
class TreeBuilder {
public:
    explicit TreeBuilder(QString root) : m_root(std::move(root)) {}

    void file(const QString& relative, const QByteArray& bytes = QByteArrayLiteral("text\r\n")) {
        const QString path = m_root + u'/' + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            qFatal("TreeBuilder: cannot write %s", qUtf8Printable(path));
    }
    void folder(const QString& relative) { QDir().mkpath(m_root + u'/' + relative); }
    bool link(const QString& target, const QString& relative) {
        return QFile::link(target, m_root + u'/' + relative);
    }

    // The native path of an entry below the root; "" gives the root with its
    // final separator.
    QString native(const QString& relative = QString()) const {
        return QDir::toNativeSeparators(m_root + u'/' + relative);
    }
    QStringList native(const QStringList& relatives) const {
        QStringList paths;
        for (const QString& relative : relatives)
            paths.append(native(relative));
        return paths;
    }

private:
    QString m_root;
};

} // namespace textquarry::test

namespace textquarry::test {

// A list of texts written as plain literals.
inline QStringList texts(std::initializer_list<const char*> items) {
    QStringList list;
    for (const char* item : items)
        list.append(QString::fromUtf8(item));
    return list;
}

} // namespace textquarry::test
