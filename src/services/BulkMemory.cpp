/*
 * On Linux, blocks of 256 KiB and more come straight from anonymous mappings with their pages
 * filled in up front. Smaller blocks, and every block on other systems, come from the heap.
 * release must get the allocation's size so it takes the matching path.
 */
#include "BulkMemory.h"

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

namespace tq::BulkMemory {

namespace {

// Below this the heap serves the block; it reuses pages it already has.
constexpr std::size_t MappedFrom = std::size_t(256) * 1024;

} // namespace

void* allocate(std::size_t bytes) {
#ifdef Q_OS_LINUX
    if (bytes >= MappedFrom) {
        void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        // mmap reports failure with MAP_FAILED rather than null, so it becomes bad_alloc, as from
        // operator new.
        if (block == MAP_FAILED)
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

} // namespace tq::BulkMemory
