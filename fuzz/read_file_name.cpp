// ReadFileName against the C library's "%s" into a buffer as large as the input: up to the
// longest name the system accepts, the same word and the same text left unread, or the end of
// the input for both. One byte more of the word is refused with ENAMETOOLONG, with the word
// consumed up to that byte.
#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string untouched = "untouched";

  ByteStream theirs(data, size);
  std::vector<char> buffer(size + 1);
  int start = -1, end = -1;
  const int matched = std::fscanf(theirs.f, " %n%s%n", &start, buffer.data(), &end);
  const std::string their_rest = theirs.Rest();
  const std::string expected =
      matched == 1 ? std::string(buffer.data(), static_cast<std::size_t>(end - start)) : untouched;
  const ReadStatus want = matched == 1 ? ReadStatus::kOk : ReadStatus::kEnd;

  ByteStream ours(data, size);
  std::string name = untouched;
  errno = 0;
  const ReadStatus status = ReadFileName(ours.f, name);
  const int name_errno = errno;
  const std::string our_rest = ours.Rest();
  if (expected.size() <= kMaxNameLength) {
    if (status != want || name != expected)
      Differ("%%s of %s: ours is %s, name %s; the C library's fscanf gives %d, word %s",
             Shown(ours.bytes).c_str(), StatusName(status), Shown(name).c_str(), matched,
             Shown(expected).c_str());
    if (our_rest != their_rest)
      Differ("%%s of %s: ours leaves %s unread, the C library's fscanf %s",
             Shown(ours.bytes).c_str(), Shown(our_rest).c_str(), Shown(their_rest).c_str());
  } else {
    const std::string rest_after_limit =
        ours.bytes.substr(static_cast<std::size_t>(start) + kMaxNameLength + 1);
    if (status != ReadStatus::kError || name_errno != ENAMETOOLONG || our_rest != rest_after_limit)
      Differ(
          "file name of %zu bytes in %s: %s, errno %d, %s left; wanted a read error, ENAMETOOLONG, "
          "%s left",
          expected.size(), Shown(ours.bytes).c_str(), StatusName(status), name_errno,
          Shown(our_rest).c_str(), Shown(rest_after_limit).c_str());
  }
  return 0;
}
