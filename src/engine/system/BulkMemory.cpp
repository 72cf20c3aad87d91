#include "BulkMemory.h"

#include <QtGlobal>
#include <algorithm>
#include <cstdint>
#include <cstring>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace textquarry::BulkMemory {

namespace {

// Below this the heap serves the block; it reuses pages it already has.
constexpr std::size_t MappedFrom = std::size_t(256) * 1024;

#ifdef Q_OS_LINUX
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

void* mapPages(std::size_t bytes) {
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        return nullptr;
    // Mapped now rather than one fault at a time; where the system cannot,
    // the pages come when first touched. No huge pages: where memory is
    // fragmented, making one stalls for far longer than mapping small ones.
    madvise(block, bytes, MADV_POPULATE_WRITE);
    return block;
}
#endif

} // namespace

void* allocate(std::size_t bytes) {
#ifdef Q_OS_LINUX
    if (bytes >= MappedFrom) {
        void* block = mapPages(bytes);
        if (!block)
            throw std::bad_alloc();
        return block;
    }
#endif
    return ::operator new(bytes);
}

void* resize(void* block, std::size_t oldBytes, std::size_t newBytes) {
    if (!block)
        return allocate(newBytes);
#ifdef Q_OS_LINUX
    // A mapped block grows by moving its pages, not its bytes: no copy, and
    // never the old and the new block at once.
    if (oldBytes >= MappedFrom && newBytes >= MappedFrom) {
        void* moved = mremap(block, oldBytes, newBytes, MREMAP_MAYMOVE);
        if (moved == MAP_FAILED)
            throw std::bad_alloc();
        if (newBytes > oldBytes)
            madvise(static_cast<char*>(moved) + oldBytes, newBytes - oldBytes, MADV_POPULATE_WRITE);
        return moved;
    }
#endif
    void* fresh = allocate(newBytes);
    std::memcpy(fresh, block, std::min(oldBytes, newBytes));
    release(block, oldBytes);
    return fresh;
}

void release(void* block, std::size_t bytes) noexcept {
    if (!block)
        return;
#ifdef Q_OS_LINUX
    if (bytes >= MappedFrom) {
        munmap(block, bytes);
        return;
    }
#endif
    ::operator delete(block, bytes);
}

void populate(void* block, std::size_t bytes) noexcept {
#ifdef Q_OS_LINUX
    // Only whole pages inside the block: the ones at its edges may be shared
    // with other blocks, and are touched soon enough anyway.
    constexpr std::uintptr_t Page = 4096;
    const auto begin = (reinterpret_cast<std::uintptr_t>(block) + Page - 1) & ~(Page - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(block) + bytes) & ~(Page - 1);
    if (end > begin + 4 * Page)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
    Q_UNUSED(block);
    Q_UNUSED(bytes);
#endif
}

void keepFreedHeapMemory() {
#ifdef __GLIBC__
    // Up to 4 MiB of free memory stays at the top of each heap, and blocks up
    // to 32 MiB (a stretch's rows as text) come from the heap rather than
    // mappings of their own.
    mallopt(M_TRIM_THRESHOLD, 4 << 20);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
#endif
}

} // namespace textquarry::BulkMemory
