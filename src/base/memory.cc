#include "base/memory.h"

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

namespace commitform {

void GiveLargeBlocksBack() {
#ifdef M_MMAP_THRESHOLD
  // A fixed threshold also stops the C library from raising it after the
  // first large block is freed, which would send the next ones to the heap.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
}

}  // namespace commitform
