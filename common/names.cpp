// File names as messages show them.
#include "common/names.h"

#include <cstring>

#include "common/program.h"
#include "common/read.h"

namespace {

// The length of the UTF-8 sequence that starts at p, with n bytes left, when it encodes a
// character that prints; 0 when it is a control character or no valid sequence. The control
// characters U+0080 to U+009F are refused with those below 32 and DEL: some terminals obey
// them as they obey the escape character.
std::size_t PrintableLength(const unsigned char* p, std::size_t n) {
  const unsigned char lead = p[0];
  if (lead >= 0x20 && lead < 0x7f) return 1;
  // The range of the second byte excludes overlong forms, surrogates and code points past
  // U+10FFFF.
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xbf;
  if (lead >= 0xc2 && lead <= 0xdf)
    length = 2;
  else if (lead == 0xe0)
    length = 3, low = 0xa0;
  else if (lead == 0xed)
    length = 3, high = 0x9f;
  else if (lead >= 0xe1 && lead <= 0xef)
    length = 3;
  else if (lead == 0xf0)
    length = 4, low = 0x90;
  else if (lead >= 0xf1 && lead <= 0xf3)
    length = 4;
  else if (lead == 0xf4)
    length = 4, high = 0x8f;
  if (length == 0 || n < length || p[1] < low || p[1] > high) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if ((p[i] & 0xc0) != 0x80) return 0;
  if (lead == 0xc2 && p[1] < 0xa0) return 0;
  return length;
}

}  // namespace

const char* QuoteName(std::string_view name) {
  // Static, not on the stack: see QuoteName in the header.
  static char quoted[4 * kMaxNameLength + 4];
  char* out = quoted;
  // Room is kept for "..." and the terminating zero byte.
  char* const end = quoted + sizeof quoted - 4;
  const auto* p = reinterpret_cast<const unsigned char*>(name.data());
  for (std::size_t i = 0; i < name.size();) {
    const std::size_t length = PrintableLength(p + i, name.size() - i);
    if (out + (length != 0 ? length : 4) > end) {
      std::strcpy(out, "...");
      return quoted;
    }
    if (length != 0) {
      std::memcpy(out, p + i, length);
      out += length;
      i += length;
    } else {
      const unsigned char byte = p[i++];
      *out++ = '\\';
      *out++ = static_cast<char>('0' + (byte >> 6));
      *out++ = static_cast<char>('0' + ((byte >> 3) & 7));
      *out++ = static_cast<char>('0' + (byte & 7));
    }
  }
  *out = '\0';
  return quoted;
}

void DieNaming(const char* what, std::string_view name, const char* reason) {
  const char* const quoted = QuoteName(name);
  if (reason) Die("%s '%s': %s", what, quoted, reason);
  Die("%s '%s':", what, quoted);
}

void RefuseZeroByte(const char* what, std::string_view name) {
  if (name.find('\0') != std::string_view::npos)
    DieNaming(what, name, "the name holds a zero byte");
}
