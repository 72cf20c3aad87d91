/*
 * Keeps many rows of text in a few large buffers (chunks), each row a small record of chunk index,
 * byte offset and a 32-bit word of length and flags, plus a packed origin per row when origins are
 * kept. Text is stored one byte per character when Windows-1252 holds every character, otherwise
 * as UTF-16. Editing, removing or truncating only counts the old bytes as unused;
 * compactIfWasteful later copies the live texts into fresh chunks once enough is wasted. Records
 * hold no pointers, so compaction only has to rewrite each record's chunk and offset.
 */
#include "RowStore.h"

#include "Failure.h"
#include "Windows1252.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace textquarry {

namespace {

// ORing every unit gives a value under 0x80 exactly when each unit is under it; an empty view
// gives 0 and counts as ASCII.
bool isAscii(QStringView text) {
    // One pass without branches; the compiler turns it into vector code.
    const char16_t* units = text.utf16();
    char16_t all = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        all |= units[i];
    return all < 0x80;
}

} // namespace

RowStore::Chunk::Chunk(quint32 capacity)
    : m_bytes(static_cast<char*>(BulkMemory::allocate(capacity))), m_capacity(capacity) {}

// The moved-from chunk is left with no bytes, so only one of the two owns the buffer.
RowStore::Chunk::Chunk(Chunk&& other) noexcept
    : used(other.used), m_bytes(std::exchange(other.m_bytes, nullptr)),
      m_capacity(other.m_capacity) {}

RowStore::Chunk::~Chunk() {
    BulkMemory::release(m_bytes, m_capacity);
}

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
    // A row with no kept origin, as when origins are not kept at all, reads as a default Origin.
    if (static_cast<size_t>(row) >= m_origins.size())
        return {};
    const quint64 packed = m_origins[static_cast<size_t>(row)];
    const quint64 source = packed >> LineBits;
    return {source == NoSource ? -1 : int(source), qint64(packed & LineMask)};
}

void RowStore::append(QStringView text, Origin origin) {
    // Origins are kept only when m_keepsOrigins is set, so m_origins may be shorter than m_rows.
    m_rows.push_back(place(text));
    if (m_keepsOrigins)
        m_origins.push_back(pack(origin));
}

void RowStore::appendWindows1252(QByteArrayView text, Origin origin) {
    m_rows.push_back(placeBytes(text));
    if (m_keepsOrigins)
        m_origins.push_back(pack(origin));
}

RowStore::StoredText RowStore::stored(qsizetype row) const {
    const Row& entry = m_rows[static_cast<size_t>(row)];
    const quint32 length = entry.lengthAndFlags & LengthMask;
    // An empty row returns before indexing m_chunks, since its chunk 0 may not exist.
    if (length == 0)
        return {};
    return {m_chunks[entry.chunk].bytes() + entry.offset, length,
            (entry.lengthAndFlags & WideBit) != 0};
}

QString RowStore::text(qsizetype row) const {
    const StoredText kept = stored(row);
    if (!kept.wide)
        return Windows1252::decode(kept.data, kept.length);
    QString wide(kept.length, Qt::Uninitialized);
    std::memcpy(wide.data(), kept.data, size_t(kept.length) * 2);
    return wide;
}

qsizetype RowStore::length(qsizetype row) const {
    return m_rows[static_cast<size_t>(row)].lengthAndFlags & LengthMask;
}

bool RowStore::needsUnicode(qsizetype row) const {
    return m_rows[static_cast<size_t>(row)].lengthAndFlags & UnicodeBit;
}

void RowStore::setText(qsizetype row, QStringView text) {
    // The new text is placed before the old entry changes, so an Overflow leaves the row as it
    // was. Only the checked bit carries over; the old bytes stay in their chunk, counted as
    // unused.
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
    // When the list becomes empty, clear frees every chunk at once instead of waiting for
    // compaction.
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
    // Rows past count give up their bytes as unused before their records go.
    for (qsizetype row = count; row < size(); ++row)
        releaseText(m_rows[static_cast<size_t>(row)]);
    m_rows.resize(size_t(count));
    if (m_origins.size() > size_t(count))
        m_origins.resize(size_t(count));
    compactIfWasteful();
}

void RowStore::clear() {
    // Assigning fresh containers frees their memory, which clearing them would keep.
    m_rows = decltype(m_rows)();
    m_origins = decltype(m_origins)();
    m_chunks = std::vector<Chunk>();
    m_openChunk = 0;
    m_reservedBytes = 0;
    m_unusedBytes = 0;
}

RowStore::Row RowStore::place(QStringView text) {
    if (text.size() > qsizetype(LengthMask))
        throwFailure(FailureText::Overflow);
    const auto length = static_cast<quint32>(text.size());
    Row row{0, 0, length};
    if (length == 0)
        return row;
    // Three layouts: ASCII copied unit by unit, text that Windows-1252 holds encoded one byte per
    // unit, anything else copied as UTF-16.
    if (isAscii(text)) {
        char* out = reserve(length, 1, row);
        const char16_t* in = text.utf16();
        for (quint32 i = 0; i < length; ++i)
            out[i] = static_cast<char>(in[i]);
        return row;
    }
    if (Windows1252::hasByteForEvery(text)) {
        char* out = reserve(length, 1, row);
        const char16_t* in = text.utf16();
        for (quint32 i = 0; i < length; ++i)
            out[i] = *Windows1252::encodeUnit(in[i]);
        return row;
    }
    row.lengthAndFlags |= WideBit;
    // UnicodeBit is set only when Windows1252::needsUnicode says so, so a wide row can lack it.
    if (Windows1252::needsUnicode(text))
        row.lengthAndFlags |= UnicodeBit;
    char* out = reserve(length * 2, 2, row);
    std::memcpy(out, text.utf16(), size_t(length) * 2);
    return row;
}

RowStore::Row RowStore::placeBytes(QByteArrayView text) {
    if (text.size() > qsizetype(LengthMask))
        throwFailure(FailureText::Overflow);
    const auto length = static_cast<quint32>(text.size());
    Row row{0, 0, length};
    if (length > 0)
        std::memcpy(reserve(length, 1, row), text.data(), length);
    return row;
}

char* RowStore::reserve(quint32 bytes, quint32 alignment, Row& row) {
    // A long text gets a buffer of its own, so that the shared ones waste
    // little at their ends.
    if (bytes > ChunkBytes / 4) {
        // This chunk is full at once and m_openChunk stays where it was, so short texts keep
        // filling the shared chunk.
        m_chunks.emplace_back(bytes);
        m_chunks.back().used = bytes;
        m_reservedBytes += bytes;
        row.chunk = static_cast<quint32>(m_chunks.size() - 1);
        row.offset = 0;
        return m_chunks.back().bytes();
    }
    auto alignedUse = [alignment](const Chunk& chunk) {
        // Rounds used up to the alignment, which must be 1 or 2 here: used 7 at alignment 2 gives
        // 8.
        return (chunk.used + alignment - 1) & ~(alignment - 1);
    };
    if (m_chunks.empty() ||
        alignedUse(m_chunks[m_openChunk]) + bytes > m_chunks[m_openChunk].capacity()) {
        // Each new buffer is as large as all before it, within bounds: a short
        // list holds little, a long one needs few buffers.
        const auto capacity = static_cast<quint32>(
            std::clamp<qsizetype>(m_reservedBytes, FirstChunkBytes, ChunkBytes));
        // With nothing reserved the first chunk is FirstChunkBytes; the next is FirstChunkBytes
        // too, then twice that, and so on until ChunkBytes.
        m_chunks.emplace_back(capacity);
        m_reservedBytes += capacity;
        m_openChunk = static_cast<quint32>(m_chunks.size() - 1);
    }
    Chunk& open = m_chunks[m_openChunk];
    row.chunk = m_openChunk;
    // row.chunk points to the open shared chunk, not to any chunk a long text was given since.
    row.offset = alignedUse(open);
    open.used = row.offset + bytes;
    return open.bytes() + row.offset;
}

quint32 RowStore::byteSize(const Row& row) {
    const quint32 length = row.lengthAndFlags & LengthMask;
    return row.lengthAndFlags & WideBit ? length * 2 : length;
}

void RowStore::releaseText(const Row& row) {
    // Bytes are only counted, not freed; they stay in their chunk until compactIfWasteful.
    m_unusedBytes += byteSize(row);
}

void RowStore::compactIfWasteful() {
    // Copying every text again costs as much as the waste it frees, so it
    // runs only when the waste is large, which keeps edits cheap on average.
    if (m_unusedBytes < qsizetype(ChunkBytes) * 4 || m_unusedBytes * 2 < m_reservedBytes)
        return;
    // The old chunks stay alive in old while texts are copied out of them, and are freed when the
    // function returns.
    std::vector<Chunk> old = std::move(m_chunks);
    m_chunks = std::vector<Chunk>();
    m_openChunk = 0;
    m_reservedBytes = 0;
    m_unusedBytes = 0;
    for (Row& row : m_rows) {
        const quint32 bytes = byteSize(row);
        // Empty rows keep their records as they are; nothing ever reads their chunk.
        if (bytes == 0)
            continue;
        const char* source = old[row.chunk].bytes() + row.offset;
        // reserve writes the new chunk index and offset into the row itself.
        char* target = reserve(bytes, row.lengthAndFlags & WideBit ? 2 : 1, row);
        std::memcpy(target, source, bytes);
    }
}

} // namespace textquarry
