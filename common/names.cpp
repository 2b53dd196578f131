// File names: how messages show them, how they are asked for and opened.
#include <cstring>

#include "common/names.h"

#include "common/output.h"
#include "common/program.h"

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

QuotedName QuoteName(std::string_view name) {
  QuotedName quoted;
  char* out = quoted.text;
  // Room is kept for "..." and the terminating zero byte.
  char* const end = quoted.text + sizeof quoted.text - 4;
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

__attribute__((noinline, cold)) void DieNaming(const char* what, std::string_view name,
                                               const char* reason) {
  const QuotedName quoted = QuoteName(name);
  if (reason) Die("%s '%s': %s", what, quoted.text, reason);
  Die("%s '%s':", what, quoted.text);
}

std::string AskFileName(const char* prompt, const char* what) {
  PrintOut(stdout, nullptr, "%s\n", prompt);
  FlushOut(stdout, nullptr);
  std::string name;
  if (const ReadStatus s = ReadFileName(stdin, name); s != ReadStatus::kOk) DieUnread(what, s);
  return name;
}

std::FILE* OpenOrDie(const std::string& name, const char* mode) {
  const char* const what = mode[0] == 'r' ? "cannot open" : "cannot create";
  // The system would take only the part before the zero byte, and open another file.
  if (name.find('\0') != std::string::npos) DieNaming(what, name, "the name holds a zero byte");
  std::FILE* f = std::fopen(name.c_str(), mode);
  if (!f) DieNaming(what, name);
  return f;
}
