#ifndef COMMITFORM_BASE_MEMORY_H_
#define COMMITFORM_BASE_MEMORY_H_

namespace commitform {

// From here on, blocks of a megabyte or more are mapped on their own and
// given back to the system when freed. A long answer passes through a few
// such blocks in turn (the paste, the answer, the message); kept in the heap
// once freed, where the next one does not always fit, each would add to the
// peak. Nothing where the C library has no such setting.
void GiveLargeBlocksBack();

}  // namespace commitform

#endif  // COMMITFORM_BASE_MEMORY_H_
