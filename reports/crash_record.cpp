// The recorder behind crash.json. Everything the signal path needs is
// prepared at install; the path itself uses only static buffers and
// async-signal-safe calls (plus backtrace/dladdr, warmed at install).
#include <dlfcn.h>
#include <elf.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "reports/crash.h"
#include "core/data_folder.h"
#include "core/fatal.h"

namespace kelvara::crash {
namespace {

constexpr std::size_t kPathMax = 4096;
constexpr std::size_t kMessageMax = 4096;
constexpr int kMaxFrames = 128;
// The order of this list is also the order of the slots in g_previous.
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP};

// Fixed buffers, filled at install, so that recording from a signal handler needs no allocation.
char g_path[kPathMax], g_dir[kPathMax], g_tmp[kPathMax];
char g_version[128];
// The process name from /proc/self/comm, up to 16 bytes plus NUL. A thread that still carries this
// name counts as unnamed.
char g_comm[17];
pid_t g_pid = 0;
bool g_armed = false;
// The first thread to swap in 1 does the recording.
std::atomic<int> g_claim{0};
// Once set, every later record call returns at once.
std::atomic<bool> g_recorded{false};
std::terminate_handler g_previous_terminate = nullptr;
struct sigaction g_previous[sizeof kSignals / sizeof kSignals[0]];
// Set in this thread's handler, so a second fault inside it goes straight to the default action.
thread_local bool t_in_signal = false;

// Function symbols of the executable (not in the dynamic table, so dladdr
// cannot name them), sorted by address.
struct Symbol {
  std::uintptr_t start, size;
  // An offset into g_names.
  std::uint32_t name;
};
std::vector<Symbol> g_symbols;
std::string g_names;

class Writer {
 public:
  void put(char c) {
    // Characters past the buffer are dropped silently. record sees a full buffer as truncation.
    if (used_ < sizeof buf_) buf_[used_++] = c;
  }
  void put(const char* s) {
    while (*s) put(*s++);
  }
  void number(std::uint64_t n) {
    char digits[24];
    int k = 0;
    // do/while so that 0 still writes "0".
    do digits[k++] = static_cast<char>('0' + n % 10);
    while ((n /= 10) != 0);
    while (k > 0) put(digits[--k]);
  }
  // A JSON string body: escapes, invalid UTF-8 as '?', bounded length.
  void escaped(const char* s, std::size_t len, std::size_t limit) {
    std::size_t out = 0;
    for (std::size_t i = 0; i < len && out < limit;) {
      auto c = static_cast<unsigned char>(s[i]);
      // Sequence length from the lead byte: 1 for ASCII, 2 for 110xxxxx, 3 for 1110xxxx, 4 for
      // 11110xxx. It is 0 for a continuation byte or any other lead.
      std::size_t n = c < 0x80         ? 1
                      : (c >> 5) == 6  ? 2
                      : (c >> 4) == 14 ? 3
                      : (c >> 3) == 30 ? 4
                                       : 0;
      // Also rejects a sequence cut off by the end, overlong two-byte leads C0 and C1, and leads
      // above F4.
      bool valid = n != 0 && i + n <= len && !(n == 2 && c < 0xC2) && !(n == 4 && c > 0xF4);
      for (std::size_t k = 1; valid && k < n; ++k)
        valid = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
      if (valid && n == 3) {
        auto c1 = static_cast<unsigned char>(s[i + 1]);
        // E0 followed by a byte under A0 is overlong. ED followed by a byte from A0 up encodes a
        // surrogate.
        valid = !(c == 0xE0 && c1 < 0xA0) && !(c == 0xED && c1 >= 0xA0);
      }
      if (valid && n == 4) {
        auto c1 = static_cast<unsigned char>(s[i + 1]);
        // F0 followed by a byte under 90 is overlong. F4 followed by a byte from 90 up lies above
        // U+10FFFF.
        valid = !(c == 0xF0 && c1 < 0x90) && !(c == 0xF4 && c1 >= 0x90);
      }
      if (!valid) {
        put('?');
        ++i;
      } else if (n > 1) {
        for (std::size_t k = 0; k < n; ++k) put(s[i + k]);
        i += n;
      } else {
        if (c == '"' || c == '\\') {
          put('\\');
          put(static_cast<char>(c));
        } else if (c == '\n') {
          put("\\n");
        } else if (c < 0x20 || c == 0x7F) {
          static const char hex[] = "0123456789abcdef";
          put("\\u00");
          put(hex[c >> 4]);
          put(hex[c & 15]);
        } else {
          put(static_cast<char>(c));
        }
        ++i;
      }
      // limit counts characters, whole sequences or replaced bytes, not output bytes.
      ++out;
    }
  }
  void escaped(const char* s) { escaped(s, std::strlen(s), kMessageMax); }
  const char* data() const { return buf_; }
  std::size_t size() const { return used_; }
  void reset() { used_ = 0; }

 private:
  char buf_[64 * 1024];
  std::size_t used_ = 0;
};

Writer g_out;

void copy(char* dst, std::size_t cap, const std::string& src) {
  // Truncates to cap − 1 bytes and always terminates, so cap must be at least 1.
  std::size_t n = std::min(src.size(), cap - 1);
  std::memcpy(dst, src.data(), n);
  dst[n] = '\0';
}

// Reads the section headers of /proc/self/exe and keeps the function symbols of the first
// SHT_SYMTAB section, shifted by the load bias. Any read failure leaves the tables empty, so
// lookups fall back to dladdr.
void load_symbols() {
  int fd = ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  auto read_at = [&](void* to, std::size_t n, off_t at) {
    return ::pread(fd, to, n, at) == static_cast<ssize_t>(n);
  };
  Elf64_Ehdr header;
  std::vector<Elf64_Shdr> sections;
  if (read_at(&header, sizeof header, 0) && std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 &&
      header.e_ident[EI_CLASS] == ELFCLASS64 && header.e_shentsize == sizeof(Elf64_Shdr)) {
    sections.resize(header.e_shnum);
    if (!read_at(sections.data(), sections.size() * sizeof(Elf64_Shdr), header.e_shoff))
      sections.clear();
  }
  std::uintptr_t bias = 0;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* out) {
        *static_cast<std::uintptr_t*>(out) = info->dlpi_addr;
        // Returning 1 stops the walk after the first object.
        return 1;  // the first object is the executable
      },
      &bias);
  for (const Elf64_Shdr& s : sections) {
    if (s.sh_type != SHT_SYMTAB || s.sh_link >= sections.size()) continue;
    const Elf64_Shdr& strings = sections[s.sh_link];
    std::vector<Elf64_Sym> symbols(s.sh_size / sizeof(Elf64_Sym));
    g_names.resize(strings.sh_size);
    if (!read_at(symbols.data(), symbols.size() * sizeof(Elf64_Sym), s.sh_offset) ||
        !read_at(g_names.data(), g_names.size(), strings.sh_offset)) {
      g_names.clear();
      break;
    }
    for (const Elf64_Sym& sym : symbols)
      if (ELF64_ST_TYPE(sym.st_info) == STT_FUNC && sym.st_value != 0 &&
          sym.st_name < g_names.size())
        g_symbols.push_back(
            {sym.st_value + bias, std::max<std::uintptr_t>(sym.st_size, 1), sym.st_name});
    std::sort(g_symbols.begin(), g_symbols.end(),
              [](const Symbol& a, const Symbol& b) { return a.start < b.start; });
    break;
  }
  ::close(fd);
}

const char* symbol_of(void* address) {
  auto pc = reinterpret_cast<std::uintptr_t>(address);
  // upper_bound finds the first symbol starting after pc, and the one before it is the candidate.
  // With symbols at 0x1000 (size 0x40) and 0x2000, pc 0x1010 names the first symbol, while pc
  // 0x1050 falls through to dladdr.
  auto it = std::upper_bound(g_symbols.begin(), g_symbols.end(), pc,
                             [](std::uintptr_t a, const Symbol& s) { return a < s.start; });
  if (it != g_symbols.begin()) {
    --it;
    if (pc < it->start + it->size) return g_names.c_str() + it->name;
  }
  Dl_info info;
  if (dladdr(address, &info) != 0 && info.dli_sname && *info.dli_sname) return info.dli_sname;
  return nullptr;
}

// "main" for the unnamed first thread, null (nullptr) for other unnamed ones.
const char* thread_name(char (&buf)[17]) {
  // Thread names hold at most 16 bytes. The zeroed 17th byte keeps the buffer terminated.
  std::memset(buf, 0, sizeof buf);
  prctl(PR_GET_NAME, reinterpret_cast<unsigned long>(buf), 0, 0, 0);
  bool unnamed = buf[0] == '\0' || std::strcmp(buf, g_comm) == 0;
  // The thread whose id equals the process id is the main thread.
  if (static_cast<pid_t>(::syscall(SYS_gettid)) == g_pid) return unnamed ? "main" : buf;
  return unnamed ? nullptr : buf;
}

void make_folders() {
  char part[kPathMax];
  std::size_t n = std::strlen(g_dir);
  // Calls mkdir on each prefix that ends at a '/' or at the end, starting at 1 to skip the leading
  // '/'. "/a/b/c" gives "/a", "/a/b" and "/a/b/c". Errors, including folders that already exist,
  // are ignored.
  for (std::size_t i = 1; i <= n; ++i) {
    if (g_dir[i] != '/' && g_dir[i] != '\0') continue;
    std::memcpy(part, g_dir, i);
    part[i] = '\0';
    ::mkdir(part, 0700);
  }
}

bool write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    // Partial writes continue with the rest. A zero or negative return gives up.
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Writes the record once per process and keeps only the first record
// across processes (link refuses an existing crash.json).
void record(const char* message, std::size_t message_len, const char* location, unsigned line,
            unsigned column, void* const* frames, int frame_count, bool first_exact) {
  // Nothing is done before install armed the recorder, in a child whose pid differs from the one
  // saved, or after a record.
  if (!g_armed || ::getpid() != g_pid || g_recorded.load()) return;
  // The losing thread sleeps until the recording thread ends the process.
  if (g_claim.exchange(1) != 0) {
    // Another thread is recording; the process ends when it is done.
    for (;;) {
      timespec pause{1, 0};
      ::nanosleep(&pause, nullptr);
    }
  }
  ::alarm(10);
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  char name_buf[17];
  const char* thread = thread_name(name_buf);

  // An existing crash.json is kept as it is, but the process still counts as recorded.
  if (::access(g_path, F_OK) != 0) {
    Writer& w = g_out;
    w.reset();
    w.put("{\"message\":\"");
    w.escaped(message, message_len, kMessageMax);
    w.put("\",\"location\":");
    if (location) {
      w.put('"');
      w.escaped(location);
      w.put(':');
      w.number(line);
      w.put(':');
      w.number(column);
      w.put('"');
    } else {
      w.put("null");
    }
    w.put(",\"thread\":");
    if (thread) {
      w.put('"');
      w.escaped(thread);
      w.put('"');
    } else {
      w.put("null");
    }
    w.put(",\"backtrace\":\"");
    for (int i = 0; i < frame_count; ++i) {
      w.put("  ");
      w.number(static_cast<std::uint64_t>(i));
      w.put(": ");
      // Return addresses point past the call, possibly into the next function.
      bool exact = i == 0 && first_exact;
      // Frames other than an exact faulting address are looked up one byte earlier, which lands
      // inside the calling function.
      const char* symbol = symbol_of(static_cast<char*>(frames[i]) - (exact ? 0 : 1));
      w.escaped(symbol ? symbol : "?");
      w.put("\\n");
    }
    w.put("\",\"app_version\":\"");
    w.escaped(g_version);
    w.put("\",\"at\":");
    w.number(now.tv_sec > 0 ? static_cast<std::uint64_t>(now.tv_sec) : 0);
    w.put('}');
    // A full buffer means the text was cut off, so nothing is written rather than broken JSON.
    if (w.size() < 64 * 1024) {
      make_folders();
      ::unlink(g_tmp);
      int fd = ::open(g_tmp, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (fd >= 0) {
        bool ok = write_all(fd, w.data(), w.size());
        ::close(fd);
        if (ok) (void)::link(g_tmp, g_path);
        ::unlink(g_tmp);
      }
    }
  }
  // Set even when nothing was written.
  g_recorded.store(true);
}

void record_here(const char* message, std::size_t len, const char* location, unsigned line,
                 unsigned column) {
  void* frames[kMaxFrames];
  // The trace also holds this function and the hook that called it.
  int count = backtrace(frames, kMaxFrames);
  record(message, len, location, line, column, frames, count, false);
}

void on_fatal(std::string_view text, const char*, const std::source_location& where) {
  record_here(text.data(), text.size(), where.file_name(), where.line(), where.column());
}

void on_terminate() {
  std::string text = "panic";
  // Rethrows the current exception to read its text. Exception types not listed keep "panic".
  if (auto current = std::current_exception()) {
    try {
      std::rethrow_exception(current);
    } catch (const std::exception& e) {
      text = e.what();
    } catch (const std::string& s) {
      text = s;
    } catch (const char* s) {
      text = s ? s : "panic";
    } catch (...) {
    }
  }
  record_here(text.data(), text.size(), nullptr, 0, 0);
  // The previous terminate handler runs first. std::abort follows if that handler returns.
  if (g_previous_terminate) g_previous_terminate();
  std::abort();
}

const char* signal_name(int sig) {
  switch (sig) {
    case SIGSEGV:
      return "fatal signal SIGSEGV";
    case SIGBUS:
      return "fatal signal SIGBUS";
    case SIGFPE:
      return "fatal signal SIGFPE";
    case SIGILL:
      return "fatal signal SIGILL";
    case SIGABRT:
      return "fatal signal SIGABRT";
    default:
      // SIGTRAP is the only signal left in kSignals.
      return "fatal signal SIGTRAP";
  }
}

void on_signal(int sig, siginfo_t* info, void* context) {
  std::size_t slot = 0;
  while (kSignals[slot] != sig) ++slot;
  if (!t_in_signal) {
    t_in_signal = true;
    void* frames[kMaxFrames];
    int count = backtrace(frames, kMaxFrames);
    // Start at the faulting instruction, past the handler and the trampoline.
    auto pc =
        reinterpret_cast<void*>(static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP]);
    int first = 0;
    bool found = false;
    // When the faulting address is not among the frames, the whole trace is kept and frame 0 is
    // treated as a return address.
    for (int i = 0; i < count && !found; ++i)
      if (frames[i] == pc) {
        first = i;
        found = true;
      }
    const char* message = signal_name(sig);
    record(message, std::strlen(message), nullptr, 0, 0, frames + first, count - first, found);
    const struct sigaction& old = g_previous[slot];
    // Passes the signal on to the handler that was installed before, in whichever form it used.
    if ((old.sa_flags & SA_SIGINFO) && old.sa_sigaction) {
      old.sa_sigaction(sig, info, context);
    } else if (!(old.sa_flags & SA_SIGINFO) && old.sa_handler != SIG_DFL &&
               old.sa_handler != SIG_IGN) {
      old.sa_handler(sig);
    }
  }
  // Restores the default action and raises the signal again, so the process ends as that signal
  // would end it.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  ::sigaction(sig, &fallback, nullptr);
  ::raise(sig);
}

}  // namespace

void prepare_thread() {
  constexpr std::size_t kSize = 64 * 1024;
  // Released when the thread ends, after switching the alternate stack off.
  struct AltStack {
    void* memory = nullptr;
    ~AltStack() {
      if (!memory) return;
      stack_t off{};
      off.ss_flags = SS_DISABLE;
      ::sigaltstack(&off, nullptr);
      std::free(memory);
    }
  };
  thread_local AltStack own;
  stack_t current{};
  // Does nothing when this thread already owns a stack, or when an enabled alternate stack of at
  // least 64 KiB is already set.
  if (own.memory || (::sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE) &&
                     current.ss_size >= kSize))
    return;
  stack_t stack{};
  stack.ss_sp = std::malloc(kSize);
  stack.ss_size = kSize;
  if (!stack.ss_sp) return;
  // The memory is kept only when sigaltstack accepted it.
  if (::sigaltstack(&stack, nullptr) == 0)
    own.memory = stack.ss_sp;
  else
    std::free(stack.ss_sp);
}

std::optional<std::string> crash_path() {
  if (!g_armed) return std::nullopt;
  return std::string(g_path);
}

void install(const std::string& app_version) {
  static std::atomic<bool> done{false};
  // Calls after the first do nothing.
  if (done.exchange(true)) return;
  g_pid = ::getpid();
  copy(g_version, sizeof g_version, app_version);
  std::memset(g_comm, 0, sizeof g_comm);
  {
    int fd = ::open("/proc/self/comm", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      // /proc/self/comm holds at most 16 bytes including its trailing newline, which is stripped.
      ssize_t n = ::read(fd, g_comm, 16);
      ::close(fd);
      if (n > 0 && g_comm[n - 1] == '\n') g_comm[n - 1] = '\0';
    }
  }
  if (auto folder = app_data_folder()) {
    std::string path = *folder + "/crash.json";
    std::string tmp = path + "." + std::to_string(g_pid) + ".tmp";
    // Arms the recorder only when the longest path fits its buffer. When unarmed, the hooks are
    // still installed but record writes nothing.
    if (tmp.size() < kPathMax) {
      copy(g_dir, kPathMax, *folder);
      copy(g_path, kPathMax, path);
      copy(g_tmp, kPathMax, tmp);
      g_armed = true;
    }
  }
  load_symbols();
  {
    void* warm[4];
    (void)backtrace(warm, 4);  // loads the unwinder now, not in a handler
    Dl_info info;
    (void)dladdr(reinterpret_cast<void*>(&install), &info);
  }
  prepare_thread();
  set_fatal_hook(on_fatal);
  g_previous_terminate = std::set_terminate(on_terminate);
  struct sigaction action {};
  action.sa_sigaction = on_signal;
  // SA_ONSTACK runs the handler on the alternate stack, so a stack overflow can still be recorded.
  // The mask blocks all six signals while the handler runs.
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int sig : kSignals) sigaddset(&action.sa_mask, sig);
  for (std::size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i) {
    ::sigaction(kSignals[i], nullptr, &g_previous[i]);
    ::sigaction(kSignals[i], &action, nullptr);
  }
}

}  // namespace kelvara::crash
