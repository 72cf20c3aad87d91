/*
 * Marks only the whole 2 MiB-aligned pages inside a buffer for large-page backing on Linux;
 * elsewhere it does nothing.
 */
#include "LargePages.h"

#if defined(Q_OS_LINUX)
#include <sys/mman.h>
#endif

namespace textquarry {

void preferLargePages(void* data, qsizetype bytes) {
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
    constexpr quintptr LargePage = 2 * 1024 * 1024;
    if (bytes < qsizetype(2 * LargePage))
        return;
    const auto begin = reinterpret_cast<quintptr>(data);
    // Rounds the start up and the end down. A 5 MiB buffer at 1 MiB, for example, gives the range
    // from 2 to 6 MiB, which is two large pages.
    const quintptr alignedBegin = (begin + LargePage - 1) & ~(LargePage - 1);
    const quintptr alignedEnd = (begin + quintptr(bytes)) & ~(LargePage - 1);
    if (alignedEnd > alignedBegin)
        madvise(reinterpret_cast<void*>(alignedBegin), alignedEnd - alignedBegin, MADV_HUGEPAGE);
#else
    Q_UNUSED(data);
    Q_UNUSED(bytes);
#endif
}

} // namespace textquarry
