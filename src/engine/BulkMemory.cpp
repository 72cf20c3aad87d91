#include "BulkMemory.h"

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

namespace textquarry::BulkMemory {

namespace {

// Below this the heap serves the block; it reuses pages it already has.
constexpr std::size_t MappedFrom = std::size_t(256) * 1024;
// From this size on a block is worth backing with huge pages.
constexpr std::size_t HugeFrom = std::size_t(2) * 1024 * 1024;

#ifdef Q_OS_LINUX
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

void* mapPages(std::size_t bytes) {
    if (bytes < HugeFrom) {
        void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        return block == MAP_FAILED ? nullptr : block;
    }
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        return nullptr;
    // Huge pages where the system offers them, mapped now rather than one
    // fault at a time; where it refuses, the pages come when first touched.
    madvise(block, bytes, MADV_HUGEPAGE);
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

} // namespace textquarry::BulkMemory
