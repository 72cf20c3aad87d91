#pragma once

#include <QtGlobal>
#include <cstddef>
#include <vector>

namespace textquarry {

// The buffers a RowStore keeps its rows' texts in. Short texts lie one after
// another in shared buffers, which grow with the list from the first size to
// the last; a long text gets a buffer of its own, so that the shared ones
// waste little at their ends, and that buffer goes back to the system as soon
// as its row lets go of it. A text is known by its buffer's number and its
// offset there; an own buffer also knows its text's size, in bytes.
class RowTextBuffers {
public:
    // Texts longer than this, in bytes, get a buffer of their own.
    static constexpr std::size_t OwnBufferAbove = std::size_t(1) << 19;

    struct Place {
        quint32 buffer = 0;
        quint32 offset = 0;
        char* bytes = nullptr;
    };

    RowTextBuffers() = default;
    RowTextBuffers(RowTextBuffers&&) noexcept = default;
    RowTextBuffers& operator=(RowTextBuffers&&) noexcept = default;
    // A copy of every text; may throw std::bad_alloc.
    RowTextBuffers(const RowTextBuffers& other);
    RowTextBuffers& operator=(const RowTextBuffers&) = delete;

    static bool needsOwnBuffer(std::size_t bytes) { return bytes > OwnBufferAbove; }

    // Room for a text of bytes bytes (at least one): in a shared buffer,
    // aligned to alignment (1 or 2), or in a buffer of its own when it is
    // long. Throws std::bad_alloc, changing nothing, when the memory cannot
    // be had.
    Place reserve(std::size_t bytes, std::size_t alignment);
    const char* bytes(quint32 buffer, quint32 offset) const {
        return m_buffers[buffer].bytes() + offset;
    }
    // The size of the text in an own buffer.
    std::size_t ownTextBytes(quint32 buffer) const { return m_buffers[buffer].capacity(); }
    void releaseOwn(quint32 buffer) noexcept;

    // An empty place for an own buffer of another set, which adopt() fills;
    // making it may throw, filling it does not.
    quint32 reserveAdoption();
    void adopt(quint32 buffer, RowTextBuffers& from, quint32 fromBuffer) noexcept;

    // Bytes held, in use or not: in all buffers, and in the shared ones.
    qsizetype reservedBytes() const { return m_sharedBytes + m_ownBytes; }
    qsizetype sharedBytes() const { return m_sharedBytes; }

private:
    // One block of memory; a buffer given back holds none.
    class Buffer {
    public:
        Buffer() = default;
        explicit Buffer(std::size_t capacity);
        Buffer(Buffer&& other) noexcept;
        Buffer& operator=(Buffer&& other) noexcept;
        ~Buffer();
        // The same capacity holding the same bytes.
        Buffer copy() const;
        char* bytes() const { return m_bytes; }
        std::size_t capacity() const { return m_capacity; }
        std::size_t used = 0;

    private:
        char* m_bytes = nullptr;
        std::size_t m_capacity = 0;
    };
    static constexpr std::size_t FirstSharedBytes = std::size_t(1) << 16;
    static constexpr std::size_t SharedBytes = std::size_t(1) << 21;
    static_assert(OwnBufferAbove < SharedBytes);

    Place reserveOwn(std::size_t bytes);
    // Keeps a buffer under a free number, or a new one; returns the number.
    quint32 keep(Buffer&& buffer);

    std::vector<Buffer> m_buffers;
    std::vector<quint32> m_freeNumbers; // of own buffers given back
    quint32 m_openBuffer = 0;           // the shared buffer short texts are appended to
    bool m_hasOpenBuffer = false;
    qsizetype m_sharedBytes = 0;
    qsizetype m_ownBytes = 0;
};

} // namespace textquarry
