#pragma once

// The work on short byte runs the stores of a result do for every value
// (a number's text, a date, a name): copies, up to 32 bytes without the
// call into the library, as two moves that overlap (longer ones by
// memcpy), and the test for plain ASCII.

#include <cstddef>
#include <cstdint>
#include <cstring>

inline void CopyShortBytes(void *ToStart, const void *FromStart, size_t Size) {
  auto *To = static_cast<char *>(ToStart);
  const auto *From = static_cast<const char *>(FromStart);
  if (Size > 32) {
    std::memcpy(To, From, Size);
  } else if (Size >= 16) {
    char head[16], tail[16];
    std::memcpy(head, From, 16);
    std::memcpy(tail, From + Size - 16, 16);
    std::memcpy(To, head, 16);
    std::memcpy(To + Size - 16, tail, 16);
  } else if (Size >= 8) {
    uint64_t head, tail;
    std::memcpy(&head, From, 8);
    std::memcpy(&tail, From + Size - 8, 8);
    std::memcpy(To, &head, 8);
    std::memcpy(To + Size - 8, &tail, 8);
  } else if (Size >= 4) {
    uint32_t head, tail;
    std::memcpy(&head, From, 4);
    std::memcpy(&tail, From + Size - 4, 4);
    std::memcpy(To, &head, 4);
    std::memcpy(To + Size - 4, &tail, 4);
  } else if (Size > 0) {
    To[0] = From[0];
    To[Size / 2] = From[Size / 2];
    To[Size - 1] = From[Size - 1];
  }
}

// CopyShortBytes for runs of up to 64 bytes (the values of a row of short
// ones): from 33 bytes on as four moves of 16, the last two overlapping
// the first two.
inline void CopyRowBytes(void *ToStart, const void *FromStart, size_t Size) {
  if (Size <= 32 || Size > 64) {
    CopyShortBytes(ToStart, FromStart, Size);
    return;
  }
  auto *To = static_cast<char *>(ToStart);
  const auto *From = static_cast<const char *>(FromStart);
  char a[16], b[16], c[16], d[16];
  std::memcpy(a, From, 16);
  std::memcpy(b, From + 16, 16);
  std::memcpy(c, From + Size - 32, 16);
  std::memcpy(d, From + Size - 16, 16);
  std::memcpy(To, a, 16);
  std::memcpy(To + 16, b, 16);
  std::memcpy(To + Size - 32, c, 16);
  std::memcpy(To + Size - 16, d, 16);
}

// Whether the bytes are plain ASCII, eight at a time: this runs for every
// text value read. The bytes after the last whole word are read as the word that ends with
// them (bytes looked at twice do no harm), and a short text as two words of
// four that overlap.
inline bool IsPlainAsciiBytes(const char *Bytes, ptrdiff_t Size) {
  const char *p = Bytes;
  const ptrdiff_t n = Size;
  if (n >= 8) {
    uint64_t high = 0, word;
    const char *last = p + n - 8;
    for (; p < last; p += 8) {
      std::memcpy(&word, p, sizeof word);
      high |= word;
    }
    std::memcpy(&word, last, sizeof word);
    return ((high | word) & 0x8080808080808080ULL) == 0;
  }
  if (n >= 4) {
    uint32_t first, second;
    std::memcpy(&first, p, sizeof first);
    std::memcpy(&second, p + n - 4, sizeof second);
    return ((first | second) & 0x80808080U) == 0;
  }
  unsigned high = 0;
  for (ptrdiff_t i = 0; i < n; ++i)
    high |= static_cast<unsigned char>(p[i]);
  return (high & 0x80U) == 0;
}
