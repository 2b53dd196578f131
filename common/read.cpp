// The reads of the dialogue's answers. Each mirrors the C library's formatted read of the same
// conversion character by character, so that an answer is taken, refused and left behind
// exactly as the formatted read would, but tests every outcome the formatted read hides: a
// read error after some characters, a number out of range, a word too long to be a name.
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "common/read.h"

#include "common/program.h"

namespace {

// The white space that "%s", "%d", "%i" and "%f" skip and that ends a word.
bool IsSpace(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Skips white space and returns the first other character, or EOF.
int SkipSpace(std::FILE* in) {
  int c;
  do c = std::getc(in);
  while (IsSpace(c));
  return c;
}

// The value of c as a digit in base 8, 10 or 16, or -1 where c is no such digit.
int DigitValue(int c, int base) {
  int v = -1;
  if (c >= '0' && c <= '9')
    v = c - '0';
  else if (c >= 'a' && c <= 'f')
    v = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F')
    v = c - 'A' + 10;
  return v < base ? v : -1;
}

int Lower(int c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

ReadStatus EndOrError(std::FILE* in) {
  return std::ferror(in) ? ReadStatus::kError : ReadStatus::kEnd;
}

// strtof, leaving errno as the reads before it left it: after a read error errno holds its
// reason, and a conversion that overflows or underflows must not replace it.
float ConvertReal(const char* text) {
  const int err = errno;
  const float x = std::strtof(text, nullptr);
  errno = err;
  return x;
}

// Reads the rest of one of the words that "%f" takes, in any case; false at the first
// character that differs, which "%f" consumes as well.
bool ReadRestOfWord(std::FILE* in, const char* rest) {
  for (; *rest != '\0'; ++rest)
    if (Lower(std::getc(in)) != *rest) return false;
  return true;
}

// The digits of a number that can matter to its value in single precision, and the power of
// the base that goes with them: the number is 0.DIGITS times base^scale. Every boundary between
// two results of the rounding (a midpoint between neighbouring floats, or the threshold of
// overflow) has at most 113 significant decimal digits, or 7 hexadecimal ones, so none lies
// strictly between two numbers of kKept digits. Past kKept digits only whether any of them is
// nonzero is kept, as one more digit 1: the number stays strictly between the same two, on the
// same side of every boundary, and rounds as the whole text does. So a number of any length is
// read in this fixed space.
struct Significand {
  static constexpr std::size_t kKept = 128;
  char digits[kKept + 1];
  std::size_t kept = 0;
  int64_t scale = 0;
  bool dropped_nonzero = false;

  void Add(int digit, bool after_point) {
    if (kept == 0 && digit == 0) {
      // A leading zero only moves the point.
      if (after_point) --scale;
      return;
    }
    if (!after_point) ++scale;
    if (kept < kKept)
      digits[kept++] = "0123456789abcdef"[digit];
    else if (digit != 0)
      dropped_nonzero = true;
  }
};

// 0.DIGITS times base^scale, times 2^exponent after 0x and 10^exponent otherwise, rounded to
// single precision by strtof. A power past 10^5 in either direction already lies beyond every
// float, so the clamp changes no result.
float RoundSignificand(const Significand& sig, bool negative, bool hex, int64_t exponent) {
  if (sig.kept == 0) return negative ? -0.0f : 0.0f;
  constexpr int64_t kClamp = 100000;
  int64_t total = (hex ? 4 * sig.scale : sig.scale) + exponent;
  total = total > kClamp ? kClamp : total < -kClamp ? -kClamp : total;

  char text[Significand::kKept + 32];
  char* p = text;
  if (negative) *p++ = '-';
  if (hex) p = std::strcpy(p, "0x") + 2;
  p = std::strcpy(p, "0.") + 2;
  std::memcpy(p, sig.digits, sig.kept);
  p += sig.kept;
  if (sig.dropped_nonzero) *p++ = '1';
  *p++ = hex ? 'p' : 'e';
  p = std::to_chars(p, text + sizeof text - 1, total).ptr;
  *p = '\0';
  return ConvertReal(text);
}

// The number "%f" would read, starting at its first character c, which is no white space.
ReadStatus ScanReal(std::FILE* in, int c, float& value) {
  bool negative = false;
  if (c == '-' || c == '+') {
    negative = c == '-';
    if ((c = std::getc(in)) == EOF) return ReadStatus::kMalformed;
  }

  if (Lower(c) == 'n' || Lower(c) == 'i') {
    // The words are taken whole; nothing follows "nan", and "inf" may go on to "infinity".
    const bool nan = Lower(c) == 'n';
    if (!ReadRestOfWord(in, nan ? "an" : "nf")) return ReadStatus::kMalformed;
    if (!nan) {
      const int next = std::getc(in);
      if (Lower(next) == 'i') {
        if (!ReadRestOfWord(in, "nity")) return ReadStatus::kMalformed;
      } else if (next != EOF) {
        std::ungetc(next, in);
      }
    }
    value = ConvertReal(negative ? (nan ? "-nan" : "-inf") : (nan ? "nan" : "inf"));
    return ReadStatus::kOk;
  }

  // After 0x the digits are hexadecimal and the exponent, a power of 2, is marked by p. A
  // leading 0 without the x is a digit of its own.
  bool hex = false;
  bool digits = false;
  if (c == '0') {
    c = std::getc(in);
    if (Lower(c) == 'x') {
      hex = true;
      c = std::getc(in);
    } else {
      digits = true;
    }
  }
  const int base = hex ? 16 : 10;
  const int exponent_mark = hex ? 'p' : 'e';

  Significand sig;
  bool point = false;
  bool exponent = false, exponent_negative = false, exponent_digits = false;
  bool after_mark = false;  // the last character taken was the exponent's mark
  int64_t exponent_value = 0;
  for (; c != EOF; c = std::getc(in)) {
    if (exponent) {
      if (c >= '0' && c <= '9') {
        // Past the clamp the exponent only needs to stay past it.
        if (exponent_value < 1000000000) exponent_value = exponent_value * 10 + (c - '0');
        exponent_digits = true;
      } else if (after_mark && (c == '-' || c == '+')) {
        exponent_negative = c == '-';
      } else {
        break;
      }
      after_mark = false;
    } else if (const int d = DigitValue(c, base); d >= 0) {
      sig.Add(d, point);
      digits = true;
    } else if (digits && Lower(c) == exponent_mark) {
      exponent = after_mark = true;
    } else if (!point && c == '.') {
      point = true;
    } else {
      break;
    }
  }
  if (c != EOF) std::ungetc(c, in);

  // "%f" refuses a point without digits and a bare 0x; 0x and a point is the number 0, as
  // strtof reads the 0 before the x then. An exponent mark without digits is taken but adds
  // nothing.
  if (!digits && !(hex && point)) return ReadStatus::kMalformed;
  const int64_t shift =
      exponent_digits ? (exponent_negative ? -exponent_value : exponent_value) : 0;
  const float x = RoundSignificand(sig, negative, hex, shift);
  if (std::isinf(x)) return ReadStatus::kOutOfRange;
  value = x;
  return ReadStatus::kOk;
}

}  // namespace

ReadStatus ReadInteger(std::FILE* in, bool any_base, int32_t& value) {
  int c = SkipSpace(in);
  if (c == EOF) return EndOrError(in);
  const bool negative = c == '-';
  if (c == '-' || c == '+') c = std::getc(in);

  int base = 10;
  bool digits = false;
  if (any_base && c == '0') {
    // A lone 0, or a 0x with no hex digit after it, is the number 0, as "%i" reads it.
    digits = true;
    c = std::getc(in);
    if (c == 'x' || c == 'X') {
      base = 16;
      c = std::getc(in);
    } else {
      base = 8;
    }
  }

  // The whole number is consumed even past the range, so that the answer is refused as out of
  // range rather than split in two.
  const int64_t limit = negative ? int64_t{INT32_MAX} + 1 : INT32_MAX;
  int64_t magnitude = 0;
  bool overflow = false;
  for (int d; (d = DigitValue(c, base)) >= 0; c = std::getc(in)) {
    digits = true;
    magnitude = magnitude * base + d;
    if (magnitude > limit) {
      overflow = true;
      magnitude = limit;
    }
  }
  if (c != EOF)
    std::ungetc(c, in);
  else if (std::ferror(in))
    return ReadStatus::kError;

  if (!digits) return ReadStatus::kMalformed;
  if (overflow) return ReadStatus::kOutOfRange;
  value = static_cast<int32_t>(negative ? -magnitude : magnitude);
  return ReadStatus::kOk;
}

ReadStatus ReadReal(std::FILE* in, float& value) {
  const int c = SkipSpace(in);
  if (c == EOF) return EndOrError(in);
  float read = 0;
  const ReadStatus status = ScanReal(in, c, read);
  if (std::ferror(in)) return ReadStatus::kError;
  if (status == ReadStatus::kOk) value = read;
  return status;
}

ReadStatus ReadFileName(std::FILE* in, std::string& name) {
  int c = SkipSpace(in);
  if (c == EOF) return EndOrError(in);
  name.clear();
  for (; c != EOF && !IsSpace(c); c = std::getc(in)) {
    if (name.size() == kMaxNameLength) {
      errno = ENAMETOOLONG;
      return ReadStatus::kError;
    }
    name.push_back(static_cast<char>(c));
  }
  if (c != EOF)
    std::ungetc(c, in);
  else if (std::ferror(in))
    return ReadStatus::kError;
  return ReadStatus::kOk;
}

void DieUnread(const char* what, ReadStatus status) {
  switch (status) {
    case ReadStatus::kEnd:
      Die("cannot read %s: end of input", what);
    case ReadStatus::kMalformed:
      Die("cannot read %s: not a number", what);
    case ReadStatus::kOutOfRange:
      Die("cannot read %s: out of range", what);
    case ReadStatus::kError:
      Die("cannot read %s:", what);
    case ReadStatus::kOk:
      break;
  }
  Die("cannot read %s", what);
}
