// Each diagnostic of the command as a line on standard error: written with
// one call when it fits in PIPE_BUF (counted with strace), whole when a
// thousand runs share one pipe, and with its text and status on the
// smallest stack on which vorl starts at all.

#include "run_program.h"
#include "sanitizers.h"
#include "strace_fault.h"
#include "try_help.h"
#include "vorlness.h"

#include <climits>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

const std::string vorl = VORL_BINARY;
const std::string path_dir = VORL_TEST_BINARY_DIR "/path";
const std::string prlimit = "/usr/bin/prlimit";
const fs::path scratch = fs::path(VORL_TEST_BINARY_DIR) / "diagnostic_lines";
const std::vector<std::string> c_env = {"LC_ALL=C", "PATH=" + path_dir + ":/usr/bin:/bin"};

// A file that exists but may not be run.
static std::string not_executable() {
  fs::create_directories(scratch);
  const fs::path file = scratch / "not-executable";
  close(open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
  chmod(file.c_str(), 0644);
  return file.string();
}

// The path of a command that does not exist, of about size bytes: short
// enough to be looked up (below PATH_MAX, in names of 200 bytes).
static std::string missing_path(size_t size) {
  std::string path = "/nonexistent";
  while (path.size() + 201 <= size)
    path += "/" + std::string(200, 'x');
  return path + "/" + std::string(size - path.size() - 1, 'y');
}

// Room in the data segment to start and report, not to show an adjustment
// of 128 KiB of control bytes (as vorl_test's data limit).
const std::string data_limit = "--data=" + std::to_string(320 * 1024);
const std::string huge_control_adjustment(128 * 1024 - 1, '\x01');

struct diagnostic {
  const char *what;
  std::vector<std::string> args; // after vorl
  int status;
  std::string err;
  std::string fault = {};                // what strace injects, if anything
  stream_setup out = stream_setup::null; // standard output
  std::vector<std::string> limits = {};  // more prlimit options
};

// Every diagnostic the command gives.
static std::vector<diagnostic> diagnostics() {
  const std::string plain = not_executable();
  // Its line is longer than PIPE_BUF.
  const std::string long_name = missing_path(PIPE_BUF - 16);
  return {
      {"an unknown short option", {"-x", "true"}, 1, "vorl: invalid option -- 'x'\n" + try_help},
      {"an unknown long option",
       {"--bogus", "true"},
       1,
       "vorl: unrecognized option '--bogus'\n" + try_help},
      {"a missing argument", {"-n"}, 1, "vorl: option requires an argument -- 'n'\n" + try_help},
      {"a missing argument, long",
       {"--adjustment"},
       1,
       "vorl: option '--adjustment' requires an argument\n" + try_help},
      {"an invalid adjustment", {"-n", "5x", "true"}, 1, "vorl: invalid adjustment `5x'\n"},
      {"a missing command",
       {"-n", "5"},
       1,
       "vorl: a command must be given with an adjustment\n" + try_help},
      {"a command not found",
       {"no-such-command"},
       127,
       "vorl: no-such-command: No such file or directory\n"},
      {"a command that cannot be run", {plain}, 126, "vorl: " + plain + ": Permission denied\n"},
      {"a line longer than PIPE_BUF",
       {long_name},
       127,
       "vorl: " + long_name + ": No such file or directory\n"},
      {"output lost at exit",
       {},
       1,
       // musl's standard output has already failed on the line it wrote at
       // once, not knowing yet that it is no terminal: no system error then.
       vorl_on_musl() ? "vorl: write error\n" : "vorl: write error: No space left on device\n",
       {},
       stream_setup::full},
      {"the vorlness refused",
       {"-n", "3", "true"},
       1,
       "vorl: cannot set vorlness: Permission denied\n",
       "setpriority:error=EACCES:when=1"},
      {"the vorlness not permitted, a warning",
       {"-n", "3", "true"},
       0,
       "vorl: cannot set vorlness: Operation not permitted\n",
       "setpriority:error=EPERM:when=1"},
      {"the vorlness unreadable",
       {},
       1,
       "vorl: cannot get vorlness: No such process\n",
       "getpriority:error=ESRCH:when=1"},
      {"memory exhausted",
       {"-n", huge_control_adjustment, "true"},
       1,
       "vorl: memory exhausted\n",
       {},
       stream_setup::null,
       {data_limit}},
  };
}

// The request that runs vorl with args under prlimit with the options
// limits, after the words of a command that runs it in turn (setarch,
// strace), if any, that are found in /usr/bin.
static run_request limited(const std::vector<std::string> &before,
                           const std::vector<std::string> &limits,
                           const std::vector<std::string> &args) {
  run_request request;
  request.argv = before;
  request.argv.push_back("prlimit");
  request.argv.insert(request.argv.end(), limits.begin(), limits.end());
  request.argv.push_back("vorl");
  request.argv.insert(request.argv.end(), args.begin(), args.end());
  request.program = "/usr/bin/" + request.argv[0];
  request.env = c_env;
  return request;
}

// The words that start strace with options, the row's fault injected;
// none without either.
static std::vector<std::string> strace_for(const diagnostic &d,
                                           std::vector<std::string> options = {}) {
  if (d.fault.empty())
    return options;
  if (options.empty())
    return strace_with_fault(d.fault);
  options.insert(options.end(), {"-e", "inject=" + d.fault});
  return options;
}

// The writes to standard error in an strace log.
static int writes_to_standard_error(const fs::path &log) {
  static const std::regex write_to_2(R"(^(\d+ +)?writev?\(2,)");
  std::ifstream in(log);
  int count = 0;
  for (std::string line; std::getline(in, line);)
    count += std::regex_search(line, write_to_2);
  return count;
}

// Each line of a diagnostic (the try-help line is one of its own) leaves in
// one write; a line longer than PIPE_BUF in as many as it needs, of PIPE_BUF
// bytes but the last.
TEST(diagnostic_lines, one_write_for_each_line) {
  if (!strace_unusable().empty())
    GTEST_SKIP() << strace_unusable();
  if (runs_under_emulator())
    GTEST_SKIP() << "strace would count the emulator's calls, not the program's";
  fs::create_directories(scratch);
  bool limited_rows_left_out = false;
  for (const diagnostic &d : diagnostics()) {
    SCOPED_TRACE(d.what);
    if (built_with_asan && !d.limits.empty()) {
      limited_rows_left_out = true;
      continue;
    }
    const fs::path log = scratch / "writes.log";
    // A fault is injected only into a call that is traced.
    const std::string traced =
        "trace=write,writev" + (d.fault.empty() ? "" : "," + d.fault.substr(0, d.fault.find(':')));
    const std::vector<std::string> strace = {"strace", "-f",          "-qq", "-e",        traced,
                                             "-e",     "signal=none", "-o",  log.string()};
    run_request request = limited(strace_for(d, strace), d.limits, d.args);
    request.out = d.out;
    const run_result result = run_program(request);
    EXPECT_EQ(result.status, d.status) << describe(result).substr(0, 2000);
    EXPECT_EQ(result.err, d.err);
    int expected = 0;
    for (size_t at = 0; at < d.err.size(); at = d.err.find('\n', at) + 1)
      expected += static_cast<int>((d.err.find('\n', at) - at + 1 + PIPE_BUF - 1) / PIPE_BUF);
    EXPECT_EQ(writes_to_standard_error(log), expected);
  }
  if (limited_rows_left_out)
    GTEST_SKIP() << "the rows under a data-segment limit: AddressSanitizer's shadow memory "
                    "does not fit under it";
}

// Runs runs children of vorl with the argument vectors of kinds in turn, at
// most pool at a time, their standard errors into one pipe, and returns
// what the pipe carried; *statuses counts their exit statuses.
static std::string run_into_one_pipe(const std::vector<std::vector<std::string>> &kinds, int runs,
                                     int pool, std::map<int, int> *statuses) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0)
    return "";
  std::string carried;
  std::thread reader([&] {
    char buffer[65536];
    for (ssize_t n; (n = read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
      carried.append(buffer, static_cast<size_t>(n));
  });
  std::vector<std::string> env = c_env;
  std::vector<char *> envp;
  for (std::string &e : env)
    envp.push_back(e.data());
  envp.push_back(nullptr);
  int running = 0;
  const auto reap = [&] {
    int status;
    if (wait(&status) > 0) {
      --running;
      ++(*statuses)[WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status)];
    }
  };
  for (int run = 0; run < runs; ++run) {
    std::vector<std::string> args = {"vorl"};
    const auto &kind = kinds[static_cast<size_t>(run) % kinds.size()];
    args.insert(args.end(), kind.begin(), kind.end());
    std::vector<char *> argv;
    for (std::string &a : args)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    while (running >= pool)
      reap();
    if (fork() == 0) {
      dup2(pipe_ends[1], 2);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      execve(vorl.c_str(), argv.data(), envp.data());
      _exit(99);
    }
    ++running;
  }
  while (running > 0)
    reap();
  close(pipe_ends[1]);
  reader.join();
  close(pipe_ends[0]);
  return carried;
}

// A thousand failing runs, sixteen at a time, into one pipe, as xargs -P or
// make -j collect them: every line arrives whole.
TEST(diagnostic_lines, parallel_runs_into_one_pipe_keep_lines_whole) {
  if (runs_under_emulator())
    GTEST_SKIP() << "the runs start vorl directly, not through the emulator";
  // Lines of some length take the longest to write, and so would tear most.
  const std::string name = missing_path(PIPE_BUF - 100);
  const std::vector<std::vector<std::string>> kinds = {{"-x", "true"}, {name}};
  const std::map<std::string, int> lines_per_run = {
      {"vorl: invalid option -- 'x'\n", 1},
      {try_help, 1},
      {"vorl: " + name + ": No such file or directory\n", 1}};
  constexpr int runs = 1000;
  std::map<int, int> statuses;
  const std::string carried = run_into_one_pipe(kinds, runs, 16, &statuses);
  EXPECT_EQ(statuses, (std::map<int, int>{{1, runs / 2}, {127, runs / 2}}));
  std::map<std::string, int> seen;
  int torn = 0;
  for (size_t at = 0; at < carried.size();) {
    const size_t end = carried.find('\n', at);
    const std::string line = carried.substr(at, end == std::string::npos ? end : end + 1 - at);
    at = end == std::string::npos ? carried.size() : end + 1;
    if (lines_per_run.count(line))
      ++seen[line];
    else
      ++torn;
  }
  EXPECT_EQ(torn, 0) << "lines torn or mixed";
  EXPECT_EQ(seen[try_help], runs / 2);
  EXPECT_EQ(seen["vorl: invalid option -- 'x'\n"], runs / 2);
  EXPECT_EQ(seen["vorl: " + name + ": No such file or directory\n"], runs / 2);
}

const std::vector<std::string> no_randomization = {"setarch", "-R"};

// Whether vorl with args ends as it should on a stack of limit bytes, under
// the other limits: the vorlness printed without a command, status 0 with
// one. The stack lies where it lay the last time (no randomization), so
// that its room does not change from run to run.
static bool runs_on_stack(long limit, std::vector<std::string> limits,
                          const std::vector<std::string> &args) {
  limits.push_back("--stack=" + std::to_string(limit));
  const run_result result = run_program(limited(no_randomization, limits, args));
  return result.exited && result.status == 0 && result.err.empty() &&
         (!args.empty() || result.out == current_vorlness_line());
}

// The smallest stack, in whole pages, on which each of the command lines
// starts and works; 0 when even the largest tried does not do.
static long smallest_stack(const std::vector<std::string> &limits,
                           const std::vector<std::vector<std::string>> &command_lines) {
  const long page = sysconf(_SC_PAGESIZE);
  long fails = 0, works = 256 * page;
  const auto all_work = [&](long limit) {
    for (const auto &args : command_lines)
      if (!runs_on_stack(limit, limits, args))
        return false;
    return true;
  };
  if (!all_work(works))
    return 0;
  while (works - fails > page) {
    const long middle = (fails + works) / 2 / page * page;
    (all_work(middle) ? works : fails) = middle;
  }
  return works;
}

// What a diagnostic's command line is measured against: vorl running a
// command with arguments of the same size (the kernel puts them on the
// stack), and printing its vorlness for a row without arguments.
static std::vector<std::vector<std::string>> working_lines_like(const diagnostic &d) {
  if (d.args.empty())
    return {{}, {"true"}};
  std::vector<std::string> line = {"true"};
  for (const std::string &a : d.args)
    line.push_back(std::string(a.size(), 'a'));
  return {line};
}

// On the smallest stack on which vorl runs a command (with arguments of the
// same size) or prints its vorlness, every diagnostic keeps its text and its
// status.
TEST(diagnostic_lines, every_diagnostic_on_the_smallest_stack) {
  if (built_with_asan)
    GTEST_SKIP() << "AddressSanitizer's runtime needs a stack of its own size";
  if (runs_under_emulator())
    GTEST_SKIP() << "a stack limit is the emulator's, which holds the program's stack";
  if (access("/usr/bin/setarch", X_OK) != 0)
    GTEST_SKIP() << "setarch is not installed";
  bool fault_rows_left_out = false;
  for (const diagnostic &d : diagnostics()) {
    SCOPED_TRACE(d.what);
    if (!d.fault.empty() && !strace_unusable().empty()) {
      fault_rows_left_out = true;
      continue;
    }
    const long stack = smallest_stack(d.limits, working_lines_like(d));
    ASSERT_NE(stack, 0) << "vorl does not even start on the largest stack tried";
    std::vector<std::string> limits = d.limits;
    limits.push_back("--stack=" + std::to_string(stack));
    std::vector<std::string> before = no_randomization;
    for (const std::string &word : strace_for(d))
      before.push_back(word);
    run_request request = limited(before, limits, d.args);
    request.out = d.out;
    const run_result result = run_program(request);
    EXPECT_TRUE(result.exited) << describe(result).substr(0, 2000);
    EXPECT_EQ(result.status, d.status);
    EXPECT_EQ(result.err, d.err);
    std::printf("%s: %ld bytes of stack\n", d.what, stack);
  }
  if (fault_rows_left_out)
    GTEST_SKIP() << "the rows with an injected fault: " << strace_unusable();
}
