#include "dataaccess/components/ZMappedBlocks.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>

#include <sys/mman.h>

namespace ZMappedBlocks {

namespace {

// Bytes (a multiple of HugePageBytes) mapped at a huge page's boundary;
// nullptr when the system has no memory for them. The whole huge pages of
// its first Advised bytes are asked for as such.
char *MapHuge(size_t Bytes, size_t Advised) {
  void *p = mmap(nullptr, Bytes + HugePageBytes, PROT_READ | PROT_WRITE,
                 MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED)
    return nullptr;
  auto *start = static_cast<char *>(p);
  auto *aligned = reinterpret_cast<char *>(
      (reinterpret_cast<uintptr_t>(start) + HugePageBytes - 1) & ~uintptr_t(HugePageBytes - 1));
  // What lies before and after the aligned run goes back at once.
  if (aligned > start)
    munmap(start, size_t(aligned - start));
  if (const size_t after = size_t(start + Bytes + HugePageBytes - (aligned + Bytes)))
    munmap(aligned + Bytes, after);
  // Only advice: where huge pages are off, the block has small ones.
  if (const size_t huge = std::min(Advised, Bytes) & ~(HugePageBytes - 1))
    madvise(aligned, huge, MADV_HUGEPAGE);
  return aligned;
}

char *Map(size_t Bytes) {
  void *p = mmap(nullptr, Bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return p == MAP_FAILED ? nullptr : static_cast<char *>(p);
}

void Unmap(void *Block, size_t Bytes) {
  munmap(Block, Bytes);
}

} // namespace

void GiveBack(void *Start, size_t Bytes) {
  madvise(Start, Bytes, MADV_DONTNEED);
}

bool MoveHugePage(char *Page, char *To) {
  // The source stays mapped (its pages gone, as after GiveBack), so that
  // its block is freed whole as it was mapped.
  return mremap(Page, HugePageBytes, HugePageBytes,
                MREMAP_MAYMOVE | MREMAP_FIXED | MREMAP_DONTUNMAP, To) != MAP_FAILED;
}

void TBlockFree::operator()(char *Block) const {
  if (Mapped)
    Unmap(Block, Mapped);
  else
    std::free(Block);
}

TBlockPtr Allocate(size_t &Bytes, size_t MapFrom) {
  TBlockPtr block;
  char *data;
  if (Bytes >= HugePageBytes && Bytes >= MapFrom) {
    const size_t asked = Bytes;
    Bytes = (Bytes + HugePageBytes - 1) & ~(HugePageBytes - 1);
    data = MapHuge(Bytes, asked);
    block.get_deleter().Mapped = Bytes;
  } else if (Bytes >= MapFrom) {
    Bytes = (Bytes + PageBytes - 1) & ~(PageBytes - 1);
    data = Map(Bytes);
    block.get_deleter().Mapped = Bytes;
  } else {
    data = static_cast<char *>(std::malloc(Bytes ? Bytes : 1));
  }
  if (!data)
    throw std::bad_alloc();
  block.reset(data);
  return block;
}

} // namespace ZMappedBlocks
