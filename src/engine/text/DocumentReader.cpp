#include "DocumentReader.h"

#include "Utf8Check.h"
#include "Windows1252.h"
#include "engine/system/Failure.h"
#include "engine/system/LargePages.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>

namespace textquarry {

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN,
              "UTF-16 documents are viewed in place as little-endian units");

namespace {

QString describe(const QString& problem, const QString& path) {
    return QStringLiteral("%1: %2").arg(problem, QDir::toNativeSeparators(path));
}

// Reads the file to its end; a file that changed its length since it was
// measured is read as it is now.
QByteArray readWhole(QFile& file, qint64 expectedSize, const QString& path) {
    QByteArray bytes(expectedSize, Qt::Uninitialized);
    preferLargePages(bytes.data(), bytes.size());
    constexpr qint64 Piece = qint64(8) << 20;
    qint64 done = 0;
    while (done < expectedSize) {
        const qint64 count = file.read(bytes.data() + done, std::min(Piece, expectedSize - done));
        if (count < 0)
            throw Failure(describe(file.errorString(), path));
        if (count == 0)
            break;
        done += count;
    }
    bytes.truncate(done);
    if (done == expectedSize) {
        const QByteArray rest = file.readAll();
        if (file.error() != QFileDevice::NoError)
            throw Failure(describe(file.errorString(), path));
        bytes.append(rest);
    }
    return bytes;
}

} // namespace

Document::Document(Encoding encoding, QByteArray bytes)
    : m_encoding(encoding), m_bytes(std::move(bytes)) {
    // UTF-16 units are read in place; bytes handed over at an odd address
    // are copied once into storage of their own.
    if (m_encoding == Encoding::Utf16LE &&
        reinterpret_cast<quintptr>(m_bytes.constData()) % alignof(char16_t) != 0)
        m_bytes = QByteArray(m_bytes.constData(), m_bytes.size());
}

Document Document::fromText(const QString& text) {
    return Document(Encoding::Utf16LE, QByteArray(reinterpret_cast<const char*>(text.utf16()),
                                                  text.size() * qsizetype(sizeof(char16_t))));
}

qsizetype Document::size() const {
    return m_encoding == Encoding::Utf16LE ? m_bytes.size() / 2 : m_bytes.size();
}

QStringView Document::utf16View() const {
    if (m_encoding != Encoding::Utf16LE)
        return {};
    return QStringView(reinterpret_cast<const char16_t*>(m_bytes.constData()), size());
}

QString Document::text() const {
    if (m_encoding == Encoding::Utf16LE)
        return utf16View().toString();
    if (m_encoding == Encoding::Utf8) {
        // The reader left the file's own mark out; a U+FEFF still at the
        // start is text.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        return utf8.decode(m_bytes);
    }
    return Windows1252::decode(m_bytes);
}

bool FileExists(const QString& path) {
    try {
        // No file system holds a name with a NUL character.
        if (path.isEmpty() || path.contains(QChar(u'\0')))
            return false;
        const QFileInfo info(path);
        return info.exists() && info.lastModified().isValid();
    } catch (...) {
        return false;
    }
}

bool StartsUtf16(unsigned char firstByte) {
    return firstByte == 0xFF || firstByte == 0xFE;
}

Document DecodeDocument(QByteArray bytes, TextFormat format) {
    // Only the first byte decides on UTF-16; a mark of either byte order is kept.
    if (!bytes.isEmpty() && StartsUtf16(static_cast<unsigned char>(bytes.front())))
        return Document(Document::Encoding::Utf16LE, std::move(bytes));
    if (format == TextFormat::Linux && Utf8Check::isValid(bytes.constData(), bytes.size())) {
        if (Utf8Check::startsWithMark(bytes.constData(), bytes.size()))
            bytes.remove(0, Utf8Check::MarkBytes);
        return Document(Document::Encoding::Utf8, std::move(bytes));
    }
    return Document(Document::Encoding::Windows1252, std::move(bytes));
}

Document ReadDocument(const QString& path, TextFormat format) {
    if (!FileExists(path))
        return {};
    const QFileInfo info(path);
    if (info.isDir())
        throw Failure(describe(QStringLiteral("Is a folder"), path));
    // A pipe reports no size; it is read to its end.
    const qint64 size = info.isFile() ? info.size() : 0;
    if (info.isFile() && size < 1)
        return Document(Document::Encoding::Windows1252, QByteArrayLiteral("empty file"));

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw Failure(describe(file.errorString(), path));
    QByteArray bytes = readWhole(file, size, path);
    if (bytes.isEmpty())
        return Document(Document::Encoding::Windows1252, QByteArrayLiteral("empty file"));
    return DecodeDocument(std::move(bytes), format);
}

} // namespace textquarry
