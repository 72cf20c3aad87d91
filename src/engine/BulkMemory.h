#pragma once

#include <cstddef>
#include <new>

namespace textquarry {

// Memory for large buffers that are filled straight away (the list's text
// buffers and row records). Where the system allows it, large blocks are
// backed by huge pages and mapped in one call when taken: touching fresh
// pages one at a time costs far more, on virtual machines some 10 to 17
// microseconds a page, which would make filling a list of two million rows
// take seconds. Small blocks come from the ordinary heap.
namespace BulkMemory {
void* allocate(std::size_t bytes);
void release(void* block, std::size_t bytes) noexcept;
} // namespace BulkMemory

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
