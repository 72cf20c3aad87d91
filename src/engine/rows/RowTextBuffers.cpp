#include "RowTextBuffers.h"

#include "engine/system/BulkMemory.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace textquarry {

RowTextBuffers::Buffer::Buffer(std::size_t capacity)
    : m_bytes(static_cast<char*>(BulkMemory::allocate(capacity))), m_capacity(capacity) {}

RowTextBuffers::Buffer::Buffer(Buffer&& other) noexcept
    : used(std::exchange(other.used, 0)), m_bytes(std::exchange(other.m_bytes, nullptr)),
      m_capacity(std::exchange(other.m_capacity, 0)) {}

RowTextBuffers::Buffer& RowTextBuffers::Buffer::operator=(Buffer&& other) noexcept {
    std::swap(used, other.used);
    std::swap(m_bytes, other.m_bytes);
    std::swap(m_capacity, other.m_capacity);
    return *this;
}

RowTextBuffers::Buffer::~Buffer() {
    BulkMemory::release(m_bytes, m_capacity);
}

RowTextBuffers::Buffer RowTextBuffers::Buffer::copy() const {
    if (!m_bytes)
        return Buffer();
    Buffer copied(m_capacity);
    // A shared buffer holds texts up to what it has used; an own buffer is
    // one text as long as the buffer.
    std::memcpy(copied.m_bytes, m_bytes, used > 0 ? used : m_capacity);
    copied.used = used;
    return copied;
}

RowTextBuffers::RowTextBuffers(const RowTextBuffers& other)
    : m_freeNumbers(other.m_freeNumbers), m_openBuffer(other.m_openBuffer),
      m_hasOpenBuffer(other.m_hasOpenBuffer), m_sharedBytes(other.m_sharedBytes),
      m_ownBytes(other.m_ownBytes) {
    m_buffers.reserve(other.m_buffers.size());
    for (const Buffer& buffer : other.m_buffers)
        m_buffers.push_back(buffer.copy());
}

quint32 RowTextBuffers::keep(Buffer&& buffer) {
    if (!m_freeNumbers.empty()) {
        const quint32 number = m_freeNumbers.back();
        m_freeNumbers.pop_back();
        m_buffers[number] = std::move(buffer);
        return number;
    }
    // Should the list of buffers fail to grow, the buffer stays with the
    // caller, who lets it go.
    m_buffers.push_back(std::move(buffer));
    return static_cast<quint32>(m_buffers.size() - 1);
}

RowTextBuffers::Place RowTextBuffers::reserve(std::size_t bytes, std::size_t alignment) {
    if (needsOwnBuffer(bytes))
        return reserveOwn(bytes);
    const auto alignedUse = [alignment](const Buffer& buffer) {
        return (buffer.used + alignment - 1) & ~(alignment - 1);
    };
    if (!m_hasOpenBuffer ||
        alignedUse(m_buffers[m_openBuffer]) + bytes > m_buffers[m_openBuffer].capacity()) {
        // Each new shared buffer is as large as all before it, within bounds:
        // a short list holds little, a long one needs few buffers. It is
        // never smaller than the text it is made for.
        const std::size_t capacity =
            std::clamp(std::max(std::size_t(m_sharedBytes), bytes), FirstSharedBytes, SharedBytes);
        Buffer fresh(capacity);
        m_openBuffer = keep(std::move(fresh));
        m_hasOpenBuffer = true;
        m_sharedBytes += qsizetype(capacity);
    }
    Buffer& open = m_buffers[m_openBuffer];
    const std::size_t offset = alignedUse(open);
    open.used = offset + bytes;
    return {m_openBuffer, static_cast<quint32>(offset), open.bytes() + offset};
}

RowTextBuffers::Place RowTextBuffers::reserveOwn(std::size_t bytes) {
    Buffer own(bytes);
    const quint32 number = keep(std::move(own));
    m_ownBytes += qsizetype(bytes);
    return {number, 0, m_buffers[number].bytes()};
}

void RowTextBuffers::releaseOwn(quint32 buffer) noexcept {
    m_ownBytes -= qsizetype(m_buffers[buffer].capacity());
    m_buffers[buffer] = Buffer();
    try {
        m_freeNumbers.push_back(buffer);
    } catch (const std::bad_alloc&) {
        // The number is not used again; the memory went back all the same.
    }
}

quint32 RowTextBuffers::reserveAdoption() {
    return keep(Buffer());
}

void RowTextBuffers::adopt(quint32 buffer, RowTextBuffers& from, quint32 fromBuffer) noexcept {
    const auto bytes = qsizetype(from.m_buffers[fromBuffer].capacity());
    m_buffers[buffer] = std::move(from.m_buffers[fromBuffer]);
    m_ownBytes += bytes;
    from.m_ownBytes -= bytes;
}

} // namespace textquarry
