// ReadWord against the C library's "%s" into a buffer as large as the input: the same word and
// the same text left unread, or the end of the input for both. ReadFileName reads the same word
// up to the longest name the system accepts, and one byte more of it is refused with
// ENAMETOOLONG, with the word consumed up to that byte.
#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string untouched = "untouched";

  ByteStream ours(data, size);
  std::string word = untouched;
  const ReadStatus status = ReadWord(ours.f, word);
  const std::string our_rest = ours.Rest();

  ByteStream theirs(data, size);
  std::vector<char> buffer(size + 1);
  int start = -1, end = -1;
  const int matched = std::fscanf(theirs.f, " %n%s%n", &start, buffer.data(), &end);
  const std::string their_rest = theirs.Rest();
  const std::string expected =
      matched == 1 ? std::string(buffer.data(), static_cast<std::size_t>(end - start)) : untouched;
  const ReadStatus want = matched == 1 ? ReadStatus::kOk : ReadStatus::kEnd;
  if (status != want || word != expected)
    Differ("%%s of %s: ours is %s, word %s; the C library's fscanf gives %d, word %s",
           Shown(ours.bytes).c_str(), StatusName(status), Shown(word).c_str(), matched,
           Shown(expected).c_str());
  if (our_rest != their_rest)
    Differ("%%s of %s: ours leaves %s unread, the C library's fscanf %s", Shown(ours.bytes).c_str(),
           Shown(our_rest).c_str(), Shown(their_rest).c_str());

  ByteStream names(data, size);
  std::string name = untouched;
  errno = 0;
  const ReadStatus name_status = ReadFileName(names.f, name);
  const int name_errno = errno;
  const std::string name_rest = names.Rest();
  if (expected.size() <= kMaxNameLength) {
    if (name_status != want || name != expected || name_rest != their_rest)
      Differ("file name of %s: %s, name %s, %s left; the word is %s, %s left",
             Shown(ours.bytes).c_str(), StatusName(name_status), Shown(name).c_str(),
             Shown(name_rest).c_str(), Shown(expected).c_str(), Shown(their_rest).c_str());
  } else {
    const std::string rest_after_limit =
        ours.bytes.substr(static_cast<std::size_t>(start) + kMaxNameLength + 1);
    if (name_status != ReadStatus::kError || name_errno != ENAMETOOLONG ||
        name_rest != rest_after_limit)
      Differ(
          "file name of %zu bytes in %s: %s, errno %d, %s left; wanted a read error, ENAMETOOLONG, "
          "%s left",
          expected.size(), Shown(ours.bytes).c_str(), StatusName(name_status), name_errno,
          Shown(name_rest).c_str(), Shown(rest_after_limit).c_str());
  }
  return 0;
}
