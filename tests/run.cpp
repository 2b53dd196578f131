#include "tests/run.h"

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace testing_support {

namespace {

// Call it straight after the failing call, since the message is built from errno.
[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

// Gives up on a program that has not ended after this long, so that a hang fails its test
// instead of stalling the whole suite.
constexpr int kTimeoutMs = 120000;

// The emulator of a cross build, in front of every program it starts; empty for a native one.
const char* const kEmulator[] = {
#include "emulator.inc"
    nullptr};

// A call that fails: the call's number, the descriptor of its first argument (-1 for any), what
// another of its arguments must be for it to fail, and its errno.
struct FailingCall {
  enum class Argument { kAny, kHasBits, kLacksBits, kEquals };
  long number;
  int fd;
  Argument argument;
  unsigned value;  // the bits, or the value, of that argument
  int error;
  unsigned argument_index = 1;  // the argument whose bits or value are tried: 2 for openat's flags
};

// The fd of a call on the descriptor of stream_descriptor, which the filter holds as this value
// until the child has found the descriptor.
constexpr int kStreamFd = 0x7fffffff;

// The failing calls that options ask for.
std::vector<FailingCall> FailingCalls(const RunOptions& options) {
  using enum FailingCall::Argument;
  std::vector<FailingCall> calls;
  if (options.flock_error != 0) calls.push_back({SYS_flock, -1, kAny, 0, options.flock_error});
  if (options.exclusive_flock_error != 0)
    calls.push_back({SYS_flock, -1, kHasBits, LOCK_EX, options.exclusive_flock_error});
  if (options.waiting_flock_error != 0)
    calls.push_back({SYS_flock, -1, kLacksBits, LOCK_NB | LOCK_UN, options.waiting_flock_error});
  if (options.ftruncate_error != 0) {
    calls.push_back({SYS_ftruncate, -1, kAny, 0, options.ftruncate_error});
#ifdef SYS_ftruncate64
    calls.push_back({SYS_ftruncate64, -1, kAny, 0, options.ftruncate_error});
#endif
  }
  if (options.fsync_error != 0) calls.push_back({SYS_fsync, -1, kAny, 0, options.fsync_error});
  // O_TMPFILE holds O_DIRECTORY, which an open of a folder asks for alone.
  if (options.tmpfile_error != 0)
    calls.push_back({SYS_openat, -1, kHasBits, O_TMPFILE & ~O_DIRECTORY, options.tmpfile_error, 2});
  if (options.link_error != 0) calls.push_back({SYS_linkat, -1, kAny, 0, options.link_error});
  // The descriptor is known only in the child, which sets it in the filter (SetStreamDescriptor).
  if (options.stream_error != 0) {
    calls.push_back({SYS_fcntl, kStreamFd, kEquals, F_GETFL, options.stream_error});
#ifdef SYS_fcntl64
    calls.push_back({SYS_fcntl64, kStreamFd, kEquals, F_GETFL, options.stream_error});
#endif
  }
  return calls;
}

// The filter that makes the calls fail, and holds the first exclusive flock for the test when
// held is set. It looks at the call's number and at the low 32 bits of its arguments:
// a program makes its calls in the one convention of its build.
std::vector<sock_filter> FilterOf(const std::vector<FailingCall>& calls, bool held = false) {
  // The low half of a 64-bit argument comes first in memory only where the low byte does.
  constexpr unsigned kLow = __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__ ? 4 : 0;
  const auto ArgumentAt = [](unsigned i) {
    return static_cast<unsigned>(offsetof(seccomp_data, args) + sizeof(__u64) * i) + kLow;
  };

  std::vector<sock_filter> filter;
  // One test after another, each a block of instructions that ends in its action; every check
  // that does not hold jumps past the block's end, to the next block.
  const auto add_block = [&](const FailingCall& call, unsigned action) {
    std::vector<sock_filter> block;
    // A jump's distance, 0xff until the block's end is known: no block is that long.
    constexpr unsigned char kPastEnd = 0xff, kOn = 0;
    const auto unless = [&](unsigned op, unsigned k, bool jump_when_true) {
      block.push_back(BPF_JUMP(BPF_JMP | op | BPF_K, k, jump_when_true ? kPastEnd : kOn,
                               jump_when_true ? kOn : kPastEnd));
    };
    block.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
    unless(BPF_JEQ, static_cast<unsigned>(call.number), false);
    if (call.fd >= 0) {
      block.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, ArgumentAt(0)));
      unless(BPF_JEQ, static_cast<unsigned>(call.fd), false);
    }
    if (call.argument != FailingCall::Argument::kAny)
      block.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, ArgumentAt(call.argument_index)));
    if (call.argument == FailingCall::Argument::kHasBits) unless(BPF_JSET, call.value, false);
    if (call.argument == FailingCall::Argument::kLacksBits) unless(BPF_JSET, call.value, true);
    if (call.argument == FailingCall::Argument::kEquals) unless(BPF_JEQ, call.value, false);
    block.push_back(BPF_STMT(BPF_RET | BPF_K, action));
    for (std::size_t i = 0; i < block.size(); ++i) {
      const auto past_end = static_cast<unsigned char>(block.size() - i - 1);
      if (block[i].jt == kPastEnd) block[i].jt = past_end;
      if (block[i].jf == kPastEnd) block[i].jf = past_end;
    }
    filter.insert(filter.end(), block.begin(), block.end());
  };
  for (const FailingCall& call : calls)
    add_block(call, SECCOMP_RET_ERRNO | (static_cast<unsigned>(call.error) & SECCOMP_RET_DATA));
  if (held)
    add_block({SYS_flock, -1, FailingCall::Argument::kHasBits, LOCK_EX, 0}, SECCOMP_RET_USER_NOTIF);
  filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  return filter;
}

// Installs the filter in this process, for it and the programs it starts; allocates nothing, so
// that the child of a fork may call it. Returns whether the system took the filter.
bool InstallFilter(std::vector<sock_filter>& filter) {
  const sock_fprog program = {static_cast<unsigned short>(filter.size()), filter.data()};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// Sets the descriptor of stream_descriptor in the filter, in the child before the exec: the
// program's nth descriptor is the nth from 3 up that is closed now or closes at the exec, as the
// test's own descriptors that the program inherits hold theirs. Allocates nothing.
void SetStreamDescriptor(std::vector<sock_filter>& filter, int nth) {
  int fd = 2;
  for (int found = 0; found < nth;) {
    const int flags = fcntl(++fd, F_GETFD);
    if (flags == -1 || (flags & FD_CLOEXEC)) ++found;
  }
  for (sock_filter& op : filter)
    if (BPF_CLASS(op.code) == BPF_JMP && op.k == static_cast<unsigned>(kStreamFd))
      op.k = static_cast<unsigned>(fd);
}

// A message of one byte with room for one descriptor, as SCM_RIGHTS passes it.
struct DescriptorMessage {
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  char byte = 0;
  iovec data = {&byte, 1};
  msghdr header = {};
  DescriptorMessage() {
    header.msg_iov = &data;
    header.msg_iovlen = 1;
    header.msg_control = control;
    header.msg_controllen = sizeof control;
  }
  DescriptorMessage(const DescriptorMessage&) = delete;
  DescriptorMessage& operator=(const DescriptorMessage&) = delete;
};

// InstallFilter for a filter that holds calls for the test: the descriptor on which the system
// tells of them is sent to the test over socket, and closed here. Allocates nothing either.
bool InstallHoldingFilter(std::vector<sock_filter>& filter, int socket) {
  const sock_fprog program = {static_cast<unsigned short>(filter.size()), filter.data()};
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
  const long listener =
      syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &program);
  if (listener < 0) return false;
  const int fd = static_cast<int>(listener);
  DescriptorMessage message;
  cmsghdr* const header = CMSG_FIRSTHDR(&message.header);
  header->cmsg_level = SOL_SOCKET;
  header->cmsg_type = SCM_RIGHTS;
  header->cmsg_len = CMSG_LEN(sizeof fd);
  std::memcpy(CMSG_DATA(header), &fd, sizeof fd);
  const bool sent = sendmsg(socket, &message.header, 0) == 1;
  close(fd);
  return sent;
}

// The listener that the child sends over socket, or -1 when it sent none (it failed first).
int ReceiveListener(int socket) {
  int fd = -1;
  DescriptorMessage message;
  ssize_t n;
  while ((n = recvmsg(socket, &message.header, MSG_CMSG_CLOEXEC)) < 0 && errno == EINTR) {
  }
  const cmsghdr* const header = n == 1 ? CMSG_FIRSTHDR(&message.header) : nullptr;
  if (header && header->cmsg_type == SCM_RIGHTS) std::memcpy(&fd, CMSG_DATA(header), sizeof fd);
  return fd;
}

// Answers the calls that the filter holds until the program is gone: the first runs the test's
// step before it goes on, the others go on at once.
void Supervise(int listener, const std::function<void()>& step) {
  bool first = true;
  for (;;) {
    pollfd ready = {listener, POLLIN, 0};
    if (poll(&ready, 1, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (!(ready.revents & POLLIN)) break;  // every process of the filter has ended
    seccomp_notif call = {};
    if (ioctl(listener, SECCOMP_IOCTL_NOTIF_RECV, &call) != 0) {
      if (errno == EINTR || errno == ENOENT) continue;
      break;
    }
    if (first) step();
    first = false;
    seccomp_notif_resp answer = {};
    answer.id = call.id;
    answer.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
    // Fails with ENOENT where the program was killed meanwhile, which the loop sees next.
    static_cast<void>(ioctl(listener, SECCOMP_IOCTL_NOTIF_SEND, &answer));
  }
  close(listener);
}

// In the child, between the fork and the exec: descriptor target from the file at path, opened
// with flags, or from the end of the test's pipe where no path is given.
void Redirect(int target, const std::string& path, int flags, int pipe_end) {
  if (path.empty()) {
    dup2(pipe_end, target);
    return;
  }
  const int fd = open(path.c_str(), flags, 0644);
  if (fd < 0) _exit(126);
  dup2(fd, target);
  close(fd);
}

}  // namespace

std::string ProgramPath(const std::string& name) {
  return std::string(SMALLTOOLS_BIN_DIR) + "/" + name;
}

std::string EmulatorPrefix() {
  std::string prefix;
  // Inside single quotes only the quote itself needs care: it closes the string, adds an escaped
  // quote and reopens it, so it's becomes 'it'\''s'.
  for (const char* const* word = kEmulator; *word; ++word) {
    prefix += '\'';
    for (const char* c = *word; *c; ++c)
      prefix += *c == '\'' ? std::string("'\\''") : std::string(1, *c);
    prefix += "' ";
  }
  return prefix;
}

RunResult RunProgram(const std::string& program, const RunOptions& options) {
  // The test itself must survive a program that exits without reading all its input.
  signal(SIGPIPE, SIG_IGN);

  // Made before the fork, so that the child only execs.
  std::vector<char*> argv;
  if (!options.native)
    for (const char* const* word = kEmulator; *word; ++word)
      argv.push_back(const_cast<char*>(*word));
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : options.arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  // Made before the fork too: another thread of the test may hold the allocator's lock.
  const std::vector<FailingCall> failing_calls = FailingCalls(options);
  const bool held = static_cast<bool>(options.at_first_exclusive_lock);
  std::vector<sock_filter> filter = FilterOf(failing_calls, held);
  int sockets[2] = {-1, -1};
  if (held && socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) Fail("socketpair");

  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (pipe2(in_pipe, O_CLOEXEC) || pipe2(out_pipe, O_CLOEXEC) || pipe2(err_pipe, O_CLOEXEC))
    Fail("pipe");

  const pid_t pid = fork();
  if (pid < 0) Fail("fork");
  if (pid == 0) {
    signal(SIGPIPE, options.ignore_sigpipe ? SIG_IGN : SIG_DFL);
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
    if (options.close_stdin) {
      close(0);
    } else {
      Redirect(0, options.stdin_path, O_RDONLY, in_pipe[0]);
    }
    Redirect(1, options.stdout_path, O_WRONLY | O_CREAT | O_TRUNC, out_pipe[1]);
    Redirect(2, options.stderr_path, O_WRONLY | O_CREAT | O_TRUNC, err_pipe[1]);
    if (options.close_stdout) close(1);
    if (options.close_stderr) close(2);
    if (options.address_space_limit != 0) {
      const rlimit limit = {options.address_space_limit, options.address_space_limit};
      if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
    }
    if (options.stack_limit != 0) {
      const rlimit limit = {options.stack_limit, options.stack_limit};
      if (setrlimit(RLIMIT_STACK, &limit) != 0) _exit(126);
    }
    if (options.file_size_limit) {
      const rlimit limit = {*options.file_size_limit, *options.file_size_limit};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    }
    if (options.stream_error != 0) SetStreamDescriptor(filter, options.stream_descriptor);
    if (held ? !InstallHoldingFilter(filter, sockets[1])
             : !failing_calls.empty() && !InstallFilter(filter))
      _exit(126);
    execvp(argv[0], argv.data());
    _exit(127);
  }

  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  std::thread supervisor;
  if (held) {
    close(sockets[1]);
    const int listener = ReceiveListener(sockets[0]);
    close(sockets[0]);
    if (listener >= 0)
      supervisor = std::thread(Supervise, listener, std::cref(options.at_first_exclusive_lock));
  }
  if (options.close_stdout_early) {
    close(out_pipe[0]);
    out_pipe[0] = -1;
  }

  RunResult result;
  std::size_t written = 0;
  int in_fd = in_pipe[1];
  if (options.input.empty() || options.close_stdin || !options.stdin_path.empty()) {
    close(in_fd);
    in_fd = -1;
  }
  int fds[3] = {in_fd, out_pipe[0], err_pipe[0]};
  std::string* sinks[3] = {nullptr, &result.out, &result.err};
  bool timed_out = false;
  while (fds[0] >= 0 || fds[1] >= 0 || fds[2] >= 0) {
    pollfd pfd[3];
    for (int i = 0; i < 3; ++i) pfd[i] = {fds[i], static_cast<short>(i == 0 ? POLLOUT : POLLIN), 0};
    const int ready = poll(pfd, 3, kTimeoutMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      timed_out = true;
      break;
    }
    if (fds[0] >= 0 && pfd[0].revents) {
      const ssize_t n = (pfd[0].revents & POLLOUT) ? write(fds[0], options.input.data() + written,
                                                           options.input.size() - written)
                                                   : -1;
      if (n > 0) written += static_cast<std::size_t>(n);
      if (n <= 0 || written == options.input.size()) {
        close(fds[0]);
        fds[0] = -1;
      }
    }
    for (int i = 1; i < 3; ++i) {
      if (fds[i] < 0 || !pfd[i].revents) continue;
      char buf[65536];
      const ssize_t n = read(fds[i], buf, sizeof buf);
      if (n > 0) {
        sinks[i]->append(buf, static_cast<std::size_t>(n));
      } else {
        close(fds[i]);
        fds[i] = -1;
      }
    }
  }
  for (int fd : fds)
    if (fd >= 0) close(fd);
  if (timed_out) kill(pid, SIGKILL);

  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) Fail("waitpid");
  if (supervisor.joinable()) supervisor.join();
  if (timed_out)
    result.status = -1;
  else if (WIFEXITED(status))
    result.status = WEXITSTATUS(status);
  else if (WIFSIGNALED(status))
    result.status = 128 + WTERMSIG(status);
  return result;
}

namespace {

bool UnderAddressSanitizer() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#else
  return false;
#endif
#else
  return false;
#endif
}

// Whether a limit set on a program's process bounds what the program itself takes: not under an
// emulator, which reserves more address space and stack for itself than any useful limit
// leaves, nor under AddressSanitizer, whose shadow memory and frames are not the program's.
bool LimitsBoundTheProgram() { return *kEmulator == nullptr && !UnderAddressSanitizer(); }

}  // namespace

bool AllocationFailuresAreTestable() { return LimitsBoundTheProgram(); }

bool SmallStacksAreTestable() { return LimitsBoundTheProgram(); }

std::size_t SmallStackLimit() {
  std::size_t environment = 0;
  for (char** entry = environ; *entry; ++entry)
    environment += std::strlen(*entry) + 1 + sizeof *entry;
  return 24 * 1024 + environment;
}

bool FailingCallsAreTestable() {
  if (*kEmulator != nullptr) return false;
  static const bool testable = [] {
    std::vector<sock_filter> filter =
        FilterOf({{SYS_flock, -1, FailingCall::Argument::kHasBits, LOCK_EX, EOPNOTSUPP}});
    const pid_t pid = fork();
    if (pid < 0) Fail("fork");
    if (pid == 0)
      _exit(InstallFilter(filter) && flock(0, LOCK_EX) == -1 && errno == EOPNOTSUPP ? 0 : 1);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
      if (errno != EINTR) Fail("waitpid");
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }();
  return testable;
}

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "smalltools-XXXXXX").string();
  // mkdtemp writes the final name over the X's, so it needs a writable buffer ending in a null.
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) Fail("mkdtemp");
  path_ = buf.data();
}

TempDir::~TempDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string WithoutTheSeconds(std::string text) {
  const std::string before = "\nUsing ", after = ".00 sec. \n";
  // "\nUsing 12.00 sec. \n" becomes "\nUsing N.00 sec. \n". The leading newline means that a match
  // on the very first line of the text is not considered.
  for (std::size_t at = text.find(before); at != std::string::npos;
       at = text.find(before, at + 1)) {
    const std::size_t from = at + before.size();
    const std::size_t to = text.find_first_not_of("0123456789", from);
    if (to != from && to != std::string::npos && text.compare(to, after.size(), after) == 0)
      text.replace(from, to - from, "N");
  }
  return text;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream content;
  // An empty file sets failbit on content, yet str() still returns the empty string.
  content << in.rdbuf();
  return content.str();
}

void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  // Flushing here brings out errors of buffered writes, which the destructor would swallow.
  if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

bool FileExists(const std::string& path) {
  struct stat st;
  // lstat does not follow links, so a dangling symbolic link counts as existing.
  return lstat(path.c_str(), &st) == 0;
}

}  // namespace testing_support
