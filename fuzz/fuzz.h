// What the fuzz targets share: the fuzzer's bytes taken apart into numbers, a stream over
// them, and the report of the first difference between ours and the routine it must equal.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "common/read.h"

// The bytes as numbers, taken from the front; past the end every byte is zero, so that every
// input, however short, decodes to something.
struct Bytes {
  const uint8_t* data;
  std::size_t size;

  uint8_t Take8() {
    if (size == 0) return 0;
    --size;
    return *data++;
  }
  uint16_t Take16() { return static_cast<uint16_t>(Take8() | Take8() << 8); }
  uint32_t Take32() { return Take16() | static_cast<uint32_t>(Take16()) << 16; }
  // A number from lo to hi, both included, for lo <= hi.
  int64_t TakeBetween(int64_t lo, int64_t hi) {
    const uint64_t span = static_cast<uint64_t>(hi - lo) + 1;
    return lo + static_cast<int64_t>(Take32() % span);
  }
};

// A read-only stream over the bytes, zero bytes included, that ends after them as a pipe does.
// It reads its own copy, as fmemopen takes a buffer it may write.
struct ByteStream {
  ByteStream(const uint8_t* data, std::size_t size)
      : bytes(reinterpret_cast<const char*>(data), size) {
    f = fmemopen(bytes.data(), bytes.size(), "r");
    if (f == nullptr) {
      std::perror("fmemopen");
      std::abort();
    }
  }
  ~ByteStream() { std::fclose(f); }
  ByteStream(const ByteStream&) = delete;
  ByteStream& operator=(const ByteStream&) = delete;

  // Everything the stream still holds.
  std::string Rest() {
    std::string rest;
    for (int c; (c = std::getc(f)) != EOF;) rest.push_back(static_cast<char>(c));
    return rest;
  }

  std::string bytes;
  std::FILE* f;
};

// The bytes as a message shows them: printable ASCII as it is, every other byte as \ooo, and
// no more than the first 200 bytes of a long text.
inline std::string Shown(std::string_view bytes) {
  constexpr std::size_t kShown = 200;
  std::string shown = "\"";
  for (const char ch : bytes.substr(0, kShown)) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 32 && c < 127 && c != '"' && c != '\\') {
      shown.push_back(ch);
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\%03o", c);
      shown += escape;
    }
  }
  shown += "\"";
  if (bytes.size() > kShown) shown += "... (" + std::to_string(bytes.size()) + " bytes)";
  return shown;
}

inline const char* StatusName(ReadStatus status) {
  switch (status) {
    case ReadStatus::kOk:
      return "ok";
    case ReadStatus::kEnd:
      return "end of input";
    case ReadStatus::kMalformed:
      return "malformed";
    case ReadStatus::kOutOfRange:
      return "out of range";
    case ReadStatus::kError:
      return "read error";
  }
  return "?";
}

// Writes "difference: " and the message to standard error and aborts, so that libFuzzer stops
// and keeps the input that made it.
[[noreturn]] inline __attribute__((format(printf, 1, 2))) void Differ(const char* fmt, ...) {
  std::fputs("difference: ", stderr);
  va_list args;
  va_start(args, fmt);
  std::vfprintf(stderr, fmt, args);
  va_end(args);
  std::fputc('\n', stderr);
  std::abort();
}
