#include "RowStore.h"

#include "engine/text/Windows1252.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace textquarry {

namespace {

// Waste in the shared buffers below this is left where it is.
constexpr qsizetype CompactFromUnusedBytes = qsizetype(8) << 20;

bool isAscii(QStringView text) {
    // One pass without branches; the compiler turns it into vector code.
    const char16_t* units = text.utf16();
    char16_t all = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        all |= units[i];
    return all < 0x80;
}

QString decode(const RowStore::StoredText& kept) {
    if (!kept.wide)
        return Windows1252::decode(kept.data, kept.length);
    QString wide(kept.length, Qt::Uninitialized);
    std::memcpy(wide.data(), kept.data, size_t(kept.length) * 2);
    return wide;
}

} // namespace

// An origin packs into 64 bits: the source number in the top 24, the line in
// the 40 below (lines beyond read as the largest).
constexpr int LineBits = 40;
constexpr quint64 LineMask = (quint64(1) << LineBits) - 1;
constexpr quint64 NoSource = (quint64(1) << (64 - LineBits)) - 1;

quint64 RowStore::pack(Origin origin) {
    const quint64 source =
        origin.source < 0 || quint64(origin.source) >= NoSource ? NoSource : quint64(origin.source);
    const quint64 line = std::min<quint64>(quint64(std::max<qint64>(origin.line, 0)), LineMask);
    return (source << LineBits) | line;
}

RowStore::Origin RowStore::origin(qsizetype row) const {
    if (static_cast<size_t>(row) >= m_origins.size())
        return {};
    const quint64 packed = m_origins[static_cast<size_t>(row)];
    const quint64 source = packed >> LineBits;
    return {source == NoSource ? -1 : int(source), qint64(packed & LineMask)};
}

void RowStore::makeRoomForRow() {
    m_rows.reserveOneMore();
    if (m_keepsOrigins)
        m_origins.reserveOneMore();
}

// The records grow before the text is placed, and nothing can fail after it:
// memory that runs out leaves the store as it was.
void RowStore::append(QStringView text, Origin origin) {
    makeRoomForRow();
    m_rows.push_back(place(text));
    if (m_keepsOrigins)
        m_origins.push_back(pack(origin));
}

void RowStore::appendWindows1252(QByteArrayView text, Origin origin) {
    makeRoomForRow();
    m_rows.push_back(placeBytes(text));
    if (m_keepsOrigins)
        m_origins.push_back(pack(origin));
}

qsizetype RowStore::lengthOf(const Row& row) const {
    if (!(row.lengthAndFlags & OwnBufferBit))
        return row.lengthAndFlags & LengthMask;
    const std::size_t bytes = m_text.ownTextBytes(row.buffer);
    return qsizetype(row.lengthAndFlags & WideBit ? bytes / 2 : bytes);
}

std::size_t RowStore::byteSize(const Row& row) const {
    if (row.lengthAndFlags & OwnBufferBit)
        return m_text.ownTextBytes(row.buffer);
    const std::size_t length = row.lengthAndFlags & LengthMask;
    return row.lengthAndFlags & WideBit ? length * 2 : length;
}

RowStore::StoredText RowStore::stored(qsizetype row) const {
    const Row& entry = m_rows[static_cast<size_t>(row)];
    const qsizetype length = lengthOf(entry);
    if (length == 0)
        return {};
    return {m_text.bytes(entry.buffer, entry.offset), length,
            (entry.lengthAndFlags & WideBit) != 0};
}

QString RowStore::text(qsizetype row) const {
    return decode(stored(row));
}

QString RowStore::textPrefix(qsizetype row, qsizetype maxLength) const {
    StoredText kept = stored(row);
    kept.length = std::clamp<qsizetype>(maxLength, 0, kept.length);
    return decode(kept);
}

qsizetype RowStore::length(qsizetype row) const {
    return lengthOf(m_rows[static_cast<size_t>(row)]);
}

bool RowStore::needsUnicode(qsizetype row) const {
    return m_rows[static_cast<size_t>(row)].lengthAndFlags & UnicodeBit;
}

void RowStore::setText(qsizetype row, QStringView text) {
    Row fresh = place(text);
    Row& entry = m_rows[static_cast<size_t>(row)];
    fresh.lengthAndFlags |= entry.lengthAndFlags & CheckedBit;
    releaseText(entry);
    entry = fresh;
    compactIfWasteful();
}

bool RowStore::checked(qsizetype row) const {
    return m_rows[static_cast<size_t>(row)].lengthAndFlags & CheckedBit;
}

void RowStore::setChecked(qsizetype row, bool checked) {
    quint32& flags = m_rows[static_cast<size_t>(row)].lengthAndFlags;
    flags = checked ? flags | CheckedBit : flags & ~CheckedBit;
}

void RowStore::setAllChecked(bool checked) {
    for (Row& entry : m_rows)
        entry.lengthAndFlags =
            checked ? entry.lengthAndFlags | CheckedBit : entry.lengthAndFlags & ~CheckedBit;
}

void RowStore::remove(qsizetype row) {
    releaseText(m_rows[static_cast<size_t>(row)]);
    m_rows.erase(size_t(row));
    if (size_t(row) < m_origins.size())
        m_origins.erase(size_t(row));
    if (m_rows.empty())
        clear();
    else
        compactIfWasteful();
}

void RowStore::truncate(qsizetype count) {
    if (count <= 0) {
        clear();
        return;
    }
    for (qsizetype row = count; row < size(); ++row)
        releaseText(m_rows[static_cast<size_t>(row)]);
    m_rows.resize(size_t(count));
    if (m_origins.size() > size_t(count))
        m_origins.resize(size_t(count));
    compactIfWasteful();
}

void RowStore::clear() {
    m_rows = decltype(m_rows)();
    m_origins = decltype(m_origins)();
    m_text = RowTextBuffers();
    m_unusedBytes = 0;
}

RowStore::Row RowStore::place(QStringView text) {
    Row row{0, 0, 0};
    const qsizetype length = text.size();
    if (length == 0)
        return row;
    const char16_t* in = text.utf16();
    if (isAscii(text)) {
        char* out = reserve(length, false, 0, row);
        for (qsizetype i = 0; i < length; ++i)
            out[i] = static_cast<char>(in[i]);
        return row;
    }
    if (Windows1252::hasByteForEvery(text)) {
        char* out = reserve(length, false, 0, row);
        for (qsizetype i = 0; i < length; ++i)
            out[i] = *Windows1252::encodeUnit(in[i]);
        return row;
    }
    char* out = reserve(length, true, Windows1252::needsUnicode(text) ? UnicodeBit : 0, row);
    std::memcpy(out, in, size_t(length) * 2);
    return row;
}

RowStore::Row RowStore::placeBytes(QByteArrayView text) {
    Row row{0, 0, 0};
    if (!text.isEmpty())
        std::memcpy(reserve(text.size(), false, 0, row), text.data(), size_t(text.size()));
    return row;
}

char* RowStore::reserve(qsizetype length, bool wide, quint32 flags, Row& row) {
    const std::size_t bytes = std::size_t(length) * (wide ? 2 : 1);
    const RowTextBuffers::Place place = m_text.reserve(bytes, wide ? 2 : 1);
    if (wide)
        flags |= WideBit;
    // A row in a buffer of its own takes its length from the buffer.
    flags |= RowTextBuffers::needsOwnBuffer(bytes) ? OwnBufferBit : quint32(length);
    row = {place.buffer, place.offset, flags};
    return place.bytes;
}

void RowStore::releaseText(const Row& row) {
    if (row.lengthAndFlags & OwnBufferBit)
        m_text.releaseOwn(row.buffer);
    else
        m_unusedBytes += qsizetype(byteSize(row));
}

void RowStore::compactIfWasteful() {
    // Copying every short text again costs as much as the waste it frees, so
    // it runs only when the waste is large, which keeps edits cheap on
    // average.
    if (m_unusedBytes < CompactFromUnusedBytes || m_unusedBytes * 2 < m_text.sharedBytes())
        return;
    try {
        compact();
    } catch (const std::bad_alloc&) {
        // The store stays as it was, only less tidy; a later edit tries again.
    }
}

void RowStore::compact() {
    // The short texts are copied into fresh buffers and the rows' new places
    // noted aside; only once all of that has succeeded do the rows move
    // there, taking their own buffers along without a copy.
    RowTextBuffers packed;
    BulkVector<Row> moved;
    moved.resize(m_rows.size());
    for (std::size_t index = 0; index < m_rows.size(); ++index) {
        Row row = m_rows[index];
        if (row.lengthAndFlags & OwnBufferBit) {
            row.buffer = packed.reserveAdoption();
        } else if (const std::size_t bytes = byteSize(row); bytes > 0) {
            const RowTextBuffers::Place place =
                packed.reserve(bytes, row.lengthAndFlags & WideBit ? 2 : 1);
            std::memcpy(place.bytes, m_text.bytes(row.buffer, row.offset), bytes);
            row.buffer = place.buffer;
            row.offset = place.offset;
        }
        moved[index] = row;
    }
    for (std::size_t index = 0; index < m_rows.size(); ++index) {
        if (m_rows[index].lengthAndFlags & OwnBufferBit)
            packed.adopt(moved[index].buffer, m_text, m_rows[index].buffer);
    }
    m_text = std::move(packed);
    m_rows = std::move(moved);
    m_unusedBytes = 0;
}

} // namespace textquarry
