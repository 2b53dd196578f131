// pairfreq as a careful C programmer would write it, the baseline that whole runs of pairfreq
// are timed against: the dialogue with scanf, read(2) into a page-aligned block, one branch
// per byte (a row of its own stands for the missing character before the first), fprintf per
// line.
#include <fcntl.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

int main() {
  static char in_name[4096], out_name[4096];
  std::printf("Read the file:\n");
  std::fflush(stdout);
  if (std::scanf("%4095s", in_name) != 1) return 1;
  std::printf("Output file:\n");
  std::fflush(stdout);
  if (std::scanf("%4095s", out_name) != 1) return 1;

  const int fd = open(in_name, O_RDONLY);
  if (fd < 0) {
    std::perror(in_name);
    return 1;
  }
  constexpr std::size_t kBlock = 128 * 1024;
  auto* buf = static_cast<unsigned char*>(std::aligned_alloc(4096, kBlock));
  if (!buf) return 1;
  static uint64_t count[129][128];  // row 128: no previous character yet
  unsigned previous = 128;
  ssize_t got;
  while ((got = read(fd, buf, kBlock)) > 0) {
    for (std::size_t i = 0; i < static_cast<std::size_t>(got); ++i) {
      const unsigned c = buf[i];
      if (c < 128) {
        ++count[previous][c];
        previous = c;
      }
    }
  }
  if (got < 0) {
    std::perror(in_name);
    return 1;
  }

  std::FILE* out = std::fopen(out_name, "w");
  if (!out) {
    std::perror(out_name);
    return 1;
  }
  uint64_t distinct = 0;
  for (int first = 0; first < 128; ++first)
    for (int second = 0; second < 128; ++second) distinct += count[first][second] != 0;
  std::fprintf(out, "%" PRIu64 "\n", distinct);
  for (int first = 0; first < 128; ++first) {
    for (int second = 0; second < 128; ++second) {
      const uint64_t n = count[first][second];
      if (n == 0) continue;
      const bool p1 = first >= 32, p2 = second >= 32;
      if (p1 && p2)
        std::fprintf(out, "%c\t%c\t%" PRIu64 "\n", first, second, n);
      else if (p1)
        std::fprintf(out, "%c\t\t%" PRIu64 "\n", first, n);
      else if (p2)
        std::fprintf(out, "\t%c\t%" PRIu64 "\n", second, n);
      else
        std::fprintf(out, "\t\t%" PRIu64 "\n", n);
    }
  }
  if (std::fclose(out) != 0) return 1;
  close(fd);
  std::free(buf);
  return 0;
}
