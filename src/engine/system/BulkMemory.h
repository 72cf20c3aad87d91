#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace textquarry {

// Memory for large buffers that are filled straight away (the list's text
// buffers and row records). Large blocks are mapped in one call when taken:
// touching fresh pages one at a time costs more, on virtual machines several
// microseconds a page. Small blocks come from the ordinary heap.
namespace BulkMemory {
void* allocate(std::size_t bytes);
// Gives the block a new size, keeping what fits of its bytes; large blocks
// are moved without copying where the system can.
void* resize(void* block, std::size_t oldBytes, std::size_t newBytes);
void release(void* block, std::size_t bytes) noexcept;
// Maps the pages of a block from the heap in one call before it is filled,
// rather than one fault at a time; a hint that does nothing for a block of a
// few pages or where the system cannot.
void populate(void* block, std::size_t bytes) noexcept;
// Keeps the heap's freed memory for the next file instead of handing it
// back to the system after every file and touching fresh pages again (a
// search of 20,000 small files spent a tenth of its time on that). Called
// once at the start of a program.
void keepFreedHeapMemory();
} // namespace BulkMemory

// A growing array of plain records in bulk memory: it doubles in place where
// the system can, so a list of millions of rows never holds two copies of its
// records while it grows.
template <class T> class BulkVector {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    BulkVector() = default;
    ~BulkVector() { BulkMemory::release(m_data, bytes(m_capacity)); }
    BulkVector(BulkVector&& other) noexcept
        : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)),
          m_capacity(std::exchange(other.m_capacity, 0)) {}
    BulkVector& operator=(BulkVector&& other) noexcept {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
        return *this;
    }
    // A copy of every record; may throw std::bad_alloc.
    BulkVector(const BulkVector& other) {
        reserve(other.m_size);
        if (other.m_size > 0)
            std::memcpy(static_cast<void*>(m_data), other.m_data, bytes(other.m_size));
        m_size = other.m_size;
    }
    BulkVector& operator=(const BulkVector&) = delete;

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    T& operator[](std::size_t index) { return m_data[index]; }
    const T& operator[](std::size_t index) const { return m_data[index]; }
    T* begin() { return m_data; }
    T* end() { return m_data + m_size; }
    const T* begin() const { return m_data; }
    const T* end() const { return m_data + m_size; }

    // Makes room for one more record, so that the next push_back cannot fail.
    void reserveOneMore() {
        if (m_size == m_capacity)
            reserve(std::max<std::size_t>(2 * m_capacity, 1024));
    }
    void push_back(const T& value) {
        reserveOneMore();
        m_data[m_size++] = value;
    }
    void erase(std::size_t index) {
        std::memmove(m_data + index, m_data + index + 1, bytes(m_size - index - 1));
        --m_size;
    }
    // Keeps the first count records; fills with zeros when it grows.
    void resize(std::size_t count) {
        if (count > m_capacity)
            reserve(count);
        if (count > m_size)
            std::memset(static_cast<void*>(m_data + m_size), 0, bytes(count - m_size));
        m_size = count;
    }
    void reserve(std::size_t capacity) {
        if (capacity <= m_capacity)
            return;
        if (capacity > std::size_t(-1) / sizeof(T))
            throw std::bad_array_new_length();
        m_data = static_cast<T*>(BulkMemory::resize(m_data, bytes(m_capacity), bytes(capacity)));
        m_capacity = capacity;
    }

private:
    static std::size_t bytes(std::size_t count) { return count * sizeof(T); }

    T* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

// An allocator for standard containers that takes large blocks from
// BulkMemory.
template <class T> struct BulkAllocator {
    using value_type = T;

    BulkAllocator() = default;
    template <class U> BulkAllocator(const BulkAllocator<U>&) noexcept {}

    T* allocate(std::size_t count) {
        if (count > std::size_t(-1) / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(BulkMemory::allocate(count * sizeof(T)));
    }
    void deallocate(T* block, std::size_t count) noexcept {
        BulkMemory::release(block, count * sizeof(T));
    }

    template <class U> bool operator==(const BulkAllocator<U>&) const noexcept { return true; }
};

} // namespace textquarry
