// ReadReal against the C library's "%f" on the same bytes, and so against strtof, which gives
// "%f" its value: the same value bit for bit, or for a finite number beyond single precision,
// which "%f" reads as an infinity, out of range; the same text left unread; and where "%f"
// finds no number or the end of the input, so does ours.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz.h"

namespace {

std::string Bits(float x) {
  char text[48];
  std::snprintf(text, sizeof text, "%a (%08x)", static_cast<double>(x), std::bit_cast<uint32_t>(x));
  return text;
}

// Whether the text "%f" took is the word inf or infinity, with or without a sign.
bool IsInfinityWord(const std::string& text) {
  const std::size_t at = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
  return at < text.size() && (text[at] == 'i' || text[at] == 'I');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const float untouched = std::bit_cast<float>(0x7fc05eedu);  // a NaN no read gives

  ByteStream ours(data, size);
  float value = untouched;
  const ReadStatus status = ReadReal(ours.f, value);
  const std::string our_rest = ours.Rest();

  ByteStream theirs(data, size);
  int start = -1, end = -1;
  float expected = 0;
  const int matched = std::fscanf(theirs.f, " %n%f%n", &start, &expected, &end);
  const std::string their_rest = theirs.Rest();

  ReadStatus want = ReadStatus::kEnd;
  std::string taken;
  if (matched == 0) {
    want = ReadStatus::kMalformed;
  } else if (matched == 1) {
    taken =
        ours.bytes.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
    want =
        std::isinf(expected) && !IsInfinityWord(taken) ? ReadStatus::kOutOfRange : ReadStatus::kOk;
    // "%f" hands what it took to strtof; where strtof takes all of it, the two give one value.
    char* stop = nullptr;
    const float converted = std::strtof(taken.c_str(), &stop);
    if (stop == taken.c_str() + taken.size() &&
        std::bit_cast<uint32_t>(converted) != std::bit_cast<uint32_t>(expected))
      Differ("the C library's fscanf and strtof differ on %s: %s against %s", Shown(taken).c_str(),
             Bits(expected).c_str(), Bits(converted).c_str());
  }
  const bool same_value = std::bit_cast<uint32_t>(value) ==
                          std::bit_cast<uint32_t>(status == ReadStatus::kOk ? expected : untouched);
  if (status != want || !same_value)
    Differ("%%f of %s: ours is %s, value %s; the C library's fscanf gives %d, value %s from %s",
           Shown(ours.bytes).c_str(), StatusName(status), Bits(value).c_str(), matched,
           Bits(expected).c_str(), Shown(taken).c_str());
  if (our_rest != their_rest)
    Differ("%%f of %s: ours leaves %s unread, the C library's fscanf %s", Shown(ours.bytes).c_str(),
           Shown(our_rest).c_str(), Shown(their_rest).c_str());
  return 0;
}
