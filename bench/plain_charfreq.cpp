// charfreq as a careful C programmer would write it, the baseline that whole runs of charfreq
// are timed against: the dialogue with scanf, read(2) into a page-aligned block, four tables
// of 64-bit counters so that a run of one byte does not wait on one counter, fprintf per line.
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
  static uint64_t count[4][256];
  ssize_t got;
  while ((got = read(fd, buf, kBlock)) > 0) {
    const auto n = static_cast<std::size_t>(got);
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
      ++count[0][buf[i]];
      ++count[1][buf[i + 1]];
      ++count[2][buf[i + 2]];
      ++count[3][buf[i + 3]];
    }
    for (; i < n; ++i) ++count[0][buf[i]];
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
  for (int code = 0; code < 256; ++code) {
    const uint64_t n = count[0][code] + count[1][code] + count[2][code] + count[3][code];
    if (n == 0) continue;
    if (code >= 32 && code <= 254)
      std::fprintf(out, "%d\t%c\t%" PRIu64 "\n", code, code, n);
    else
      std::fprintf(out, "%d\t\t%" PRIu64 "\n", code, n);
  }
  if (std::fclose(out) != 0) return 1;
  close(fd);
  std::free(buf);
  return 0;
}
