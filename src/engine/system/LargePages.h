#pragma once

#include <QtGlobal>

namespace textquarry {

// Asks the system to back a large, freshly allocated buffer with large pages:
// touching fresh memory costs a page fault per 4 KiB page, which for buffers
// of some hundred megabytes takes longer than filling them. Does nothing for
// small buffers or where the system offers no such request.
void preferLargePages(void* data, qsizetype bytes);

} // namespace textquarry
