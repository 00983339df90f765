// Every system call that vorl makes, made to fail, one occurrence at a
// time. For each command line below, a run under strace lists the calls up
// to the exec of the command; then each occurrence of each call is made to
// fail on its own (strace -e inject=CALL:error=ERRNO:when=N) and the run
// must still end as a failure is documented to end:
//   - by exit, not by a signal;
//   - with status 0, 1, 126, 127 or the command's own;
//   - a success status only where the run without faults succeeds too, with
//     all of its standard output: never one when output was lost or the
//     command did not run;
//   - a failure status with a diagnostic on standard error, unless the call
//     that failed was the write or close of standard error itself.
//
// The calls before the first one that main makes (the dynamic loader's and
// the C library's start-up, told apart by strace's stack traces) are not
// vorl's to handle: where the process cannot survive one failing, the test
// says so and skips that occurrence.

#include "run_program.h"
#include "sanitizers.h"
#include "strace_fault.h"
#include "vorlness.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

const std::string strace = "/usr/bin/strace";
const std::string setarch = "/usr/bin/setarch";
const fs::path scratch = fs::path(VORL_TEST_BINARY_DIR) / "system_call_faults";

struct scenario {
  const char *name;
  std::string program; // the vorl binary run
  std::vector<std::string> args;
  std::vector<std::string> env;
  stream_setup out = stream_setup::capture;
  int command_status = -1; // the command's own status, when one runs
};

// One system call in the log of the run without faults.
struct call {
  std::string name;
  int occurrence = 0;       // of this name, counted from 1 as strace's when= does
  std::string first_arg;    // as strace prints it
  std::string break_before; // brk: the break when the call is made
  bool in_program = false;  // made by main or after main's first call
};

// The error each call fails with: one that the call can really return (brk
// fails otherwise, below).
static std::string error_for(const std::string &name) {
  static const std::map<std::string, std::string> errors = {
      {"access", "EACCES"},    {"arch_prctl", "EINVAL"},  {"close", "EIO"},
      {"execve", "EACCES"},    {"futex", "EAGAIN"},       {"getpriority", "ESRCH"},
      {"getrandom", "EAGAIN"}, {"lseek", "ESPIPE"},       {"mmap", "ENOMEM"},
      {"mprotect", "ENOMEM"},  {"munmap", "EINVAL"},      {"newfstatat", "EACCES"},
      {"openat", "EACCES"},    {"pread64", "EIO"},        {"prlimit64", "EINVAL"},
      {"read", "EIO"},         {"setpriority", "EACCES"}, {"write", "EIO"},
      {"writev", "EIO"},
  };
  const auto found = errors.find(name);
  // The calls that cannot fail otherwise can still be missing from a kernel.
  return found == errors.end() ? "ENOSYS" : found->second;
}

// How c is made to fail. The kernel's brk has no error return: it fails by
// leaving the break where it was, and returns that.
static std::string failure_of(const call &c) {
  if (c.name == "brk")
    return "retval=" + c.break_before;
  return "error=" + error_for(c.name);
}

// Runs the scenario under strace with the given options. Address-space
// randomisation is off, so that every run finds the break where the run
// without faults found it.
static run_request request_for(const scenario &s, std::vector<std::string> strace_options) {
  run_request request;
  request.program = setarch;
  request.argv = {"setarch", "-R", strace, "-f", "-qq"};
  request.argv.insert(request.argv.end(), strace_options.begin(), strace_options.end());
  request.argv.push_back(s.program);
  request.argv.insert(request.argv.end(), s.args.begin(), s.args.end());
  request.env = s.env;
  request.out = s.out;
  return request;
}

// The calls of the log of strace -f -k, up to the exec of the command. The
// process's own execve, made by strace, is not among them (strace's when=
// does not count it either). A line " > FILE(SYMBOL+OFFSET) [ADDRESS]" is a
// frame of the call above it.
static std::vector<call> calls_in_log(const fs::path &log) {
  std::vector<call> calls;
  std::map<std::string, int> seen;
  bool program_started = false;
  bool started_by_strace = true;
  bool command_started = false;
  std::string current_break;
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(" > ", 0) == 0) {
      if (!calls.empty() && line.find("(main+") != std::string::npos)
        calls.back().in_program = program_started = true;
      continue;
    }
    if (command_started)
      break;
    // PID NAME(ARGUMENTS) = RESULT, the PID padded with blanks to a
    // column; signals and exits have no parenthesis after the name.
    const size_t name_at = line.find_first_not_of(' ', line.find(' '));
    const size_t paren = line.find('(', name_at);
    if (name_at == std::string::npos || paren == std::string::npos ||
        !std::isalpha(static_cast<unsigned char>(line[name_at])))
      continue;
    call c;
    c.name = line.substr(name_at, paren - name_at);
    c.first_arg = line.substr(paren + 1, line.find_first_of(",)", paren) - paren - 1);
    if (c.name == "execve" && started_by_strace) {
      started_by_strace = false;
      continue;
    }
    c.occurrence = ++seen[c.name];
    if (c.name == "brk") {
      c.break_before = current_break;
      current_break = line.substr(line.rfind("= ") + 2);
      if (c.break_before.empty()) // the first call only asks where it is
        c.break_before = current_break;
    }
    c.in_program = program_started;
    command_started = c.name == "execve" && line.find(") = 0") != std::string::npos;
    calls.push_back(c);
  }
  return calls;
}

// Why the process may not survive a failure of c, when that is not the
// program's to handle.
static const char *beyond_the_program(const call &c) {
  if (!c.in_program)
    return "the loader or the C library's start-up cannot survive it";
  if (c.name == "futex")
    return "the C library ends the process when the futex of one of its locks fails";
  return nullptr;
}

// strace's own notice about a return value too wide for 32-bit programs
// (the break's address), on the standard error it shares with the program.
static std::string without_strace_notices(std::string err) {
  for (size_t at; (at = err.find(strace + ": Injected return value")) != std::string::npos;)
    err.erase(at, err.find('\n', at) + 1 - at);
  return err;
}

struct outcome {
  call faulted;
  run_result result;
  std::string fault; // what went wrong, empty when the run ended as it must
};

static constexpr bool is_failure_status(int status) {
  return status == 1 || status == 126 || status == 127;
}

// What is wrong with a run in which c failed, given the run without faults.
static std::string judge(const scenario &s, const run_result &clean, const call &c,
                         const run_result &r) {
  if (!r.exited)
    return "killed by signal " + std::to_string(r.signal);
  if (r.status != 0 && !is_failure_status(r.status) && r.status != s.command_status)
    return "undocumented status " + std::to_string(r.status);
  if (!is_failure_status(r.status)) {
    if (is_failure_status(clean.status))
      return "status " + std::to_string(r.status) + " where the run without faults fails";
    if (r.out != clean.out)
      return "status " + std::to_string(r.status) + " with standard output lost: \"" + r.out + "\"";
    return {};
  }
  const bool error_stream_failed =
      (c.name == "write" || c.name == "writev" || c.name == "close") && c.first_arg == "2";
  if (r.err.empty() && !error_stream_failed)
    return "status " + std::to_string(r.status) + " without a diagnostic";
  return {};
}

// Runs every fault of the list, a few at a time.
static std::vector<outcome> run_faults(const scenario &s, const run_result &clean,
                                       const std::vector<call> &calls) {
  std::vector<outcome> outcomes(calls.size());
  std::atomic<size_t> next = 0;
  auto worker = [&] {
    for (size_t i; (i = next++) < calls.size();) {
      const call &c = calls[i];
      const std::string inject =
          c.name + ":" + failure_of(c) + ":when=" + std::to_string(c.occurrence);
      outcomes[i].faulted = c;
      outcomes[i].result =
          run_program(request_for(s, {"-o", "/dev/null", "-e", "inject=" + inject}));
      outcomes[i].result.err = without_strace_notices(outcomes[i].result.err);
      outcomes[i].fault = judge(s, clean, c, outcomes[i].result);
    }
  };
  const unsigned workers = std::clamp(std::thread::hardware_concurrency() / 2, 1u, 6u);
  std::vector<std::thread> threads;
  for (unsigned w = 0; w < workers; ++w)
    threads.emplace_back(worker);
  for (auto &t : threads)
    t.join();
  return outcomes;
}

const std::vector<std::string> c_env = {"LC_ALL=C", "PATH=/usr/bin"};

// A command name (too long for a file name) whose escaped form, four bytes
// for each ESC, is larger than the heap that start-up left: showing it,
// cut after PATH_MAX bytes, asks the system for no memory after the exec
// has failed.
constexpr int long_name_escapes = 40000;
const std::string long_name = std::string(long_name_escapes, '\x1b') + "x";

static std::string long_name_shown() {
  std::string shown;
  for (int i = 0; i < PATH_MAX; ++i)
    shown += "\\033";
  return shown + "...";
}

TEST(system_call_faults, each_call_fails_in_turn) {
  if (built_with_asan)
    GTEST_SKIP() << "AddressSanitizer's runtime makes calls of its own in main (it maps its "
                    "allocator's memory) and ends the program when they fail";
  if (!strace_unusable().empty())
    GTEST_SKIP() << strace_unusable();
  if (access(setarch.c_str(), X_OK) != 0)
    GTEST_SKIP() << "setarch is not installed";
  if (vorl_on_musl())
    GTEST_SKIP() << "strace -k finds no frame of main in the static musl vorl";
  if (cross_compiled())
    GTEST_SKIP() << "strace -k unwinds the stacks of this machine's programs only, not the "
                    "target's";
  fs::create_directories(scratch);
  const scenario scenarios[] = {
      {"no command", VORL_BINARY, {}, c_env},
      {"a command",
       VORL_BINARY,
       {"-n", "3", "sh", "-c", "echo ran; exit 3"},
       c_env,
       stream_setup::capture,
       3},
      {"--help into a full device", VORL_BINARY, {"--help"}, c_env, stream_setup::full},
      {"a quoted operand in a translated diagnostic, UTF-8",
       VORL_LOCALETEST_BINARY,
       {"-n", "f\xc3\xbcnf", "true"},
       {"LC_ALL=en_US.UTF-8", "LANGUAGE=de", "LOCPATH=" VORL_TEST_LOCPATH, "PATH=/usr/bin"}},
      {"an exec that fails", VORL_BINARY, {"no-such-command"}, {"LC_ALL=C", "PATH=/usr/bin:/bin"}},
      {"an exec that fails, a long name shown escaped and cut",
       VORL_BINARY,
       {long_name},
       {"LC_ALL=C", "PATH=/usr/bin:/bin"}},
  };
  // What the runs without faults must show for the rest to mean anything.
  const struct {
    int status;
    std::string out;
    std::string err;
  } clean_expected[] = {
      {0, current_vorlness_line(), ""},
      {3, "ran\n", ""},
      {1, "", std::string(VORL_BINARY) + ": write error: No space left on device\n"},
      {1, "",
       std::string(VORL_LOCALETEST_BINARY) + ": ung\xc3\xbcltige Anpassung "
                                             "\xe2\x80\x9e"
                                             "f\xc3\xbcnf\xe2\x80\x9c\n"},
      {127, "", std::string(VORL_BINARY) + ": no-such-command: No such file or directory\n"},
      {126, "", std::string(VORL_BINARY) + ": " + long_name_shown() + ": File name too long\n"},
  };
  int runs = 0, skips = 0;
  for (size_t n = 0; n < std::size(scenarios); ++n) {
    const scenario &s = scenarios[n];
    SCOPED_TRACE(s.name);
    const fs::path log = scratch / ("log." + std::to_string(n));
    const run_result clean = run_program(request_for(s, {"-k", "-o", log.string()}));
    ASSERT_TRUE(clean.exited) << describe(clean);
    ASSERT_EQ(clean.status, clean_expected[n].status) << describe(clean);
    ASSERT_EQ(clean.out, clean_expected[n].out);
    ASSERT_EQ(clean.err, clean_expected[n].err);
    const std::vector<call> calls = calls_in_log(log);
    ASSERT_TRUE(std::any_of(calls.begin(), calls.end(), [](const call &c) { return c.in_program; }))
        << "no call of main in " << log << ": strace cannot trace stacks here";

    int program_calls = 0;
    for (const outcome &o : run_faults(s, clean, calls)) {
      const call &c = o.faulted;
      const std::string which = c.name + " #" + std::to_string(c.occurrence) + " (" +
                                failure_of(c) + ", first argument " + c.first_arg + ")";
      ++runs;
      program_calls += c.in_program;
      if (o.fault.empty())
        continue;
      if (const char *reason = beyond_the_program(c)) {
        ++skips;
        std::printf("%s: %s skipped, %s: %s\n", s.name, which.c_str(), reason, o.fault.c_str());
        continue;
      }
      ADD_FAILURE() << which << ": " << o.fault << "\n" << describe(o.result);
    }
    std::printf("%s: %zu calls, %d of them the program's\n", s.name, calls.size(), program_calls);
  }
  std::printf("%d runs with a failed call, %d skipped\n", runs, skips);
}
