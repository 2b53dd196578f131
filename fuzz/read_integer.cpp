// ReadInteger against the C library's "%i" and "%d" on the same bytes. Where the number that
// "%i" or "%d" takes fits 32 bits, ours reads the same value; where it does not, the C library
// keeps a wrapped value and ours refuses it as out of range. Either way both leave the same
// text unread, and where the C library finds no number or the end of the input, so does ours.
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz.h"

namespace {

// Whether the text that "%i" (any_base) or "%d" took holds a number that fits 32 bits. The
// C library's formatted read of an integer is defined by strtol's; strtoll gives the true value
// of every text that fits, and says ERANGE for the rest.
bool FitsInteger(const std::string& text, bool any_base) {
  errno = 0;
  const long long value = std::strtoll(text.c_str(), nullptr, any_base ? 0 : 10);
  return errno != ERANGE && value >= INT32_MIN && value <= INT32_MAX;
}

void Compare(const uint8_t* data, std::size_t size, bool any_base) {
  const char* conversion = any_base ? "%i" : "%d";
  constexpr int32_t kUntouched = 0x5eed;

  ByteStream ours(data, size);
  int32_t value = kUntouched;
  const ReadStatus status = ReadInteger(ours.f, any_base, value);
  const std::string our_rest = ours.Rest();

  // " %n" marks where the number begins: "%i" and "%d" skip the same white space themselves.
  ByteStream theirs(data, size);
  int start = -1, end = -1, expected = 0;
  const int matched = any_base ? std::fscanf(theirs.f, " %n%i%n", &start, &expected, &end)
                               : std::fscanf(theirs.f, " %n%d%n", &start, &expected, &end);
  const std::string their_rest = theirs.Rest();

  ReadStatus want = ReadStatus::kEnd;
  std::string taken;
  if (matched == 0) {
    want = ReadStatus::kMalformed;
  } else if (matched == 1) {
    taken =
        ours.bytes.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
    want = FitsInteger(taken, any_base) ? ReadStatus::kOk : ReadStatus::kOutOfRange;
  }
  if (status != want || (status == ReadStatus::kOk && value != expected) ||
      (status != ReadStatus::kOk && value != kUntouched))
    Differ("%s of %s: ours is %s, value %d; the C library's fscanf gives %d, value %d from %s",
           conversion, Shown(ours.bytes).c_str(), StatusName(status), value, matched, expected,
           Shown(taken).c_str());
  if (our_rest != their_rest)
    Differ("%s of %s: ours leaves %s unread, the C library's fscanf %s", conversion,
           Shown(ours.bytes).c_str(), Shown(our_rest).c_str(), Shown(their_rest).c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  Compare(data, size, true);
  Compare(data, size, false);
  return 0;
}
