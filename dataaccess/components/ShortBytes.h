#pragma once

// Copies of the short byte runs the stores of a result make for every
// value (a number's text, a date, a name): up to 32 bytes without the call
// into the library, as two moves that overlap; longer ones by memcpy.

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
