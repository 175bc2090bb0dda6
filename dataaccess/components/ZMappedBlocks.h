#pragma once

// Large blocks of memory mapped apart from the heap, for the stores that
// hold a result's rows: their pages go back to the system when they are
// freed (the heap would keep them), and from HugePageBytes up they are
// asked for huge pages, so that filling them takes a page fault per 2 MB
// rather than per 4 KB. A mapped block comes filled with zeros.

#include <cstddef>
#include <memory>

namespace ZMappedBlocks {

constexpr size_t HugePageBytes = 2 * 1024 * 1024;
constexpr size_t PageBytes = 4096;

// Gives the pages of Bytes from Start (both at page boundaries) back to
// the system; they read as zeros if touched again.
void GiveBack(void *Start, size_t Bytes);

// A store that takes huge pages another store has passed (read and no
// longer needs) in place of fresh ones of its own, which the system would
// fill with zeros first: TakeHugePage moves the huge page at Page
// (HugePageBytes at a huge page's boundary, in a mapped block) into a part
// of a block it has not touched yet, and is false when it has no room for
// it (the page stays where it is). A page taken holds the bytes it had.
// HasHugePageRoom tells whether there is room for one now, and
// HasHugePageRoomLater whether there will be for one passed now (after the
// pages waiting in the store): such a page is held where it is until there
// is room, the passed pages go back in smaller steps while there will be
// none.
class TPageTaker {
public:
  virtual bool TakeHugePage(char *Page) = 0;
  virtual bool HasHugePageRoom() = 0;
  virtual bool HasHugePageRoomLater() = 0;

protected:
  ~TPageTaker() = default;
};

// Moves the huge page at Page to To (both at a huge page's boundary in
// mapped blocks, To's pages not needed): To then holds Page's bytes and
// Page reads as zeros. False when the system does not move it (nothing
// changed then).
bool MoveHugePage(char *Page, char *To);

// Frees a block that is either mapped (Mapped bytes) or from the heap
// (std::malloc; Mapped 0).
struct TBlockFree {
  size_t Mapped = 0;
  void operator()(char *Block) const;
};
using TBlockPtr = std::unique_ptr<char, TBlockFree>;

// A block of at least Bytes: mapped from MapFrom bytes up (at a huge
// page's boundary from HugePageBytes up, rounded up to whole ones), else
// from the heap; Bytes is set to what the block holds. Of a block at a huge
// page's boundary, only the whole huge pages of the Bytes asked for are
// asked for as such: a huge page is all in memory once touched, so a block
// used only in part asks for those it fills; where huge pages are off, the
// block has small ones. Throws std::bad_alloc when there is no memory.
constexpr size_t MinMappedBytes = 64 * 1024;
TBlockPtr Allocate(size_t &Bytes, size_t MapFrom = MinMappedBytes);

} // namespace ZMappedBlocks
