// Black-box tests of the command: the built binary run with a chosen argv,
// environment and descriptors. The vorlness reached is observed from
// outside: vorl runs vorl, which prints what it inherited.

#include "as_nobody.h"
#include "config.h"
#include "run_program.h"
#include "sanitizers.h"
#include "strace_fault.h"
#include "try_help.h"
#include "vorlness.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

const std::string vorl = VORL_BINARY;
// A directory holding a link named vorl to the built binary, so that a
// program found on PATH is invoked by the plain name.
const std::string path_dir = VORL_TEST_BINARY_DIR "/path";

// What the platform makes of the current vorlness plus adjustment.
static int reached(long adjustment) {
  return static_cast<int>(std::clamp<long>(current_vorlness() + adjustment, -20, 19));
}

static std::string line(int value) {
  return std::to_string(value) + "\n";
}

struct scan_row {
  std::vector<std::string> args;
  long adjustment;
};

// The argument scan: each row's arguments come before the command vorl,
// whose output is the vorlness it inherited.
static const std::vector<scan_row> &scan_rows() {
  static const std::vector<scan_row> rows = {
      {{}, 10},
      {{"-7"}, 7},
      {{"-0"}, 0},
      {{"--7"}, -7},
      {{"--0"}, 0},
      {{"-+7"}, 7},
      {{"-n", "7"}, 7},
      {{"-n7"}, 7},
      {{"-n", "-7"}, -7},
      {{"--adjustment=7"}, 7},
      {{"--adjustment", "7"}, 7},
      {{"--adj=7"}, 7},
      {{"--a", "7"}, 7},
      {{"--"}, 10},
      {{"-n", "3", "-n", "7"}, 7},
      {{"-n", "x", "-n", "7"}, 7},
      {{"-5", "-n", "3"}, 3},
      {{"-n", "3", "-9"}, 9},
      {{"-n", " 5"}, 5},
      {{"-n", "+5"}, 5},
      {{"-n", "39"}, 39},
      {{"-n", "-39"}, -39},
      {{"-n", "100"}, 39},
      {{"-n", "-100"}, -39},
      {{"-n", "99999999999999999999"}, 39},
      {{"-n", "-99999999999999999999"}, -39},
      {{"-n", "0"}, 0},
  };
  return rows;
}

// Runs the rows that lower the vorlness, or those that do not.
static void expect_scan_rows(bool lowering) {
  int run = 0;
  for (const scan_row &r : scan_rows()) {
    if ((reached(r.adjustment) < current_vorlness()) != lowering)
      continue;
    std::vector<std::string> args = r.args;
    args.push_back(vorl);
    std::string trace;
    for (const auto &a : args)
      trace += "[" + a + "] ";
    SCOPED_TRACE(trace);
    run_result result = run_program(vorl_request(args));
    EXPECT_EQ(result.status, 0) << describe(result);
    EXPECT_EQ(result.out, line(reached(r.adjustment)));
    EXPECT_EQ(result.err, "");
    ++run;
  }
  EXPECT_NE(run, 0) << "no row of the table " << (lowering ? "lowers" : "keeps or raises")
                    << " the vorlness " << current_vorlness();
}

TEST(vorl_scan, adjustments_before_the_command) {
  expect_scan_rows(false);
}

// Lowering the vorlness needs privilege; the refusal is tested below.
TEST(vorl_scan, lowering_adjustments_before_the_command) {
  if (!lowering_refused().empty())
    GTEST_SKIP() << lowering_refused();
  expect_scan_rows(true);
}

// Arguments after the command name belong to the command.
TEST(vorl_scan, arguments_after_the_command_are_not_scanned) {
  run_result result = run_program(vorl_request(
      {"sh", "-c", "printf '%s|' \"$@\"; exec \"$0\"", vorl, "-5", "-n", "3", "--", "--help"}));
  EXPECT_EQ(result.status, 0) << describe(result);
  EXPECT_EQ(result.out, "-5|-n|3|--|--help|" + line(reached(10)));
  EXPECT_EQ(result.err, "");
}

// "--" ends the options even before something that looks like one.
TEST(vorl_scan, double_dash_makes_the_next_argument_the_command) {
  run_result result = run_program(vorl_request({"-n", "3", "--", "-5"}));
  EXPECT_EQ(result.status, 127) << describe(result);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "vorl: -5: No such file or directory\n");
}

TEST(vorl_scan, lone_dash_is_the_command_name) {
  run_result result = run_program(vorl_request({"-", "a", "b"}));
  EXPECT_EQ(result.status, 127) << describe(result);
  EXPECT_EQ(result.err, "vorl: -: No such file or directory\n");
}

TEST(vorl_print, no_command_prints_the_current_vorlness) {
  for (const std::vector<std::string> &args : {std::vector<std::string>{}, {"--"}}) {
    run_result result = run_program(vorl_request(args));
    EXPECT_EQ(result.status, 0) << describe(result);
    EXPECT_EQ(result.out, line(current_vorlness()));
    EXPECT_EQ(result.err, "");
  }
}

// An empty argument vector. Linux gives the program one empty argument in
// its place, so what this proves is that an empty argv[0] does not stop
// vorl: it prints the current vorlness.
TEST(vorl_print, empty_argument_vector) {
  if (runs_under_emulator())
    GTEST_SKIP() << "the emulator always gives the program an argv[0]";
  run_request request = vorl_request({});
  request.empty_argv = true;
  run_result result = run_program(request);
  EXPECT_TRUE(result.exited) << describe(result);
  EXPECT_EQ(result.status, 0) << describe(result);
  EXPECT_EQ(result.out, line(current_vorlness()));
  EXPECT_EQ(result.err, "");
}

// Without a name to go by (Linux hands an empty vector over as one empty
// argument), the diagnostics begin with the program's own name.
TEST(vorl_failures, diagnostics_without_a_program_name_name_vorl) {
  run_request empty_name = vorl_request({"-x"});
  empty_name.argv[0] = "";
  run_result result = run_program(empty_name);
  EXPECT_EQ(result.status, 1) << describe(result);
  EXPECT_EQ(result.err, "vorl: invalid option -- 'x'\n" + try_help);

  if (runs_under_emulator())
    GTEST_SKIP() << "the emulator always gives the program an argv[0]";
  run_request no_vector = vorl_request({});
  no_vector.empty_argv = true;
  no_vector.out = stream_setup::full;
  result = run_program(no_vector);
  EXPECT_EQ(result.status, 1) << describe(result);
  EXPECT_EQ(result.err.rfind("vorl: write error", 0), 0u) << result.err;
}

struct failure_row {
  std::vector<std::string> args;
  int status;
  std::string err;
};

static void expect_failures(const std::vector<failure_row> &rows) {
  for (const failure_row &r : rows) {
    std::string trace;
    for (const auto &a : r.args)
      trace += "[" + a + "] ";
    SCOPED_TRACE(trace);
    run_result result = run_program(vorl_request(r.args));
    EXPECT_EQ(result.status, r.status) << describe(result);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, r.err);
  }
}

TEST(vorl_failures, usage_errors_end_with_the_try_help_line) {
  expect_failures({
      // The same words with every C library, as scripts match them.
      {{"-x", "true"}, 1, "vorl: invalid option -- 'x'\n" + try_help},
      {{"--bogus", "true"}, 1, "vorl: unrecognized option '--bogus'\n" + try_help},
      {{"--bogus=5", "true"}, 1, "vorl: unrecognized option '--bogus=5'\n" + try_help},
      {{"-n", "3", "-q", "true"}, 1, "vorl: invalid option -- 'q'\n" + try_help},
      {{"-+", "true"}, 1, "vorl: invalid option -- '+'\n" + try_help},
      {{"-:", "true"}, 1, "vorl: invalid option -- ':'\n" + try_help},
      {{"-n"}, 1, "vorl: option requires an argument -- 'n'\n" + try_help},
      {{"--adjustment"}, 1, "vorl: option '--adjustment' requires an argument\n" + try_help},
      {{"--a"}, 1, "vorl: option '--adjustment' requires an argument\n" + try_help},
      {{"--help", "true"}, 1, "vorl: unrecognized option '--help'\n" + try_help},
      // An empty name before '=' abbreviates no option, and the command is
      // not run.
      {{"--=5", "vorl"}, 1, "vorl: unrecognized option '--=5'\n" + try_help},
      {{"--=", "vorl"}, 1, "vorl: unrecognized option '--='\n" + try_help},
      {{"--=adjustment", "vorl"}, 1, "vorl: unrecognized option '--=adjustment'\n" + try_help},
      {{"-n", "5"}, 1, "vorl: a command must be given with an adjustment\n" + try_help},
      {{"-5"}, 1, "vorl: a command must be given with an adjustment\n" + try_help},
  });
}

TEST(vorl_failures, invalid_adjustments) {
  expect_failures({
      // Reported even when no command follows: the adjustment comes first.
      {{"-n", "x"}, 1, "vorl: invalid adjustment `x'\n"},
      {{"-n", "5x", "true"}, 1, "vorl: invalid adjustment `5x'\n"},
      {{"--adjustment=5=x", "true"}, 1, "vorl: invalid adjustment `5=x'\n"},
      {{"-n", "5k", "true"}, 1, "vorl: invalid adjustment `5k'\n"},
      {{"-n", "5 ", "true"}, 1, "vorl: invalid adjustment `5 '\n"},
      {{"-n", "0x10", "true"}, 1, "vorl: invalid adjustment `0x10'\n"},
      {{"-1x", "true"}, 1, "vorl: invalid adjustment `1x'\n"},
      {{"--1x", "true"}, 1, "vorl: invalid adjustment `-1x'\n"},
      {{"--adjustment=", "true"}, 1, "vorl: invalid adjustment `'\n"},
      {{"-n", "", "true"}, 1, "vorl: invalid adjustment `'\n"},
      // A control byte the user typed reaches the terminal escaped.
      {{"-n", "\x1b[31mx", "true"}, 1, "vorl: invalid adjustment `\\033[31mx'\n"},
  });
}

// The locale comes from the environment: in UTF-8 the operand's character
// is printable and shown as it is, in the C locale its bytes are escaped.
TEST(vorl_failures, invalid_adjustment_in_the_locale_of_the_environment) {
  struct row {
    std::vector<std::string> env;
    std::string err;
  };
  const row rows[] = {
      {{"LC_ALL=C", "PATH=/usr/bin:/bin"}, "vorl: invalid adjustment `\\303\\251'\n"},
      {{"LC_ALL=C.UTF-8", "LOCPATH=" VORL_TEST_LOCPATH, "PATH=/usr/bin:/bin"},
       "vorl: invalid adjustment `\u00e9'\n"},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.env[0]);
    run_request request = vorl_request({"-n", "\u00e9", "true"});
    request.env = r.env;
    run_result result = run_program(request);
    EXPECT_EQ(result.status, 1) << describe(result);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, r.err);
  }
}

TEST(vorl_failures, exec_failures) {
  const fs::path dir = fs::path(VORL_TEST_BINARY_DIR) / "vorl_test_exec";
  fs::create_directories(dir);
  const fs::path plain = dir / "not-executable";
  {
    int fd = open(plain.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    close(fd);
    chmod(plain.c_str(), 0644);
  }
  expect_failures({
      {{"no-such-command-here"}, 127, "vorl: no-such-command-here: No such file or directory\n"},
      {{"-n", "2", "/nonexistent/dir/cmd", "a"},
       127,
       "vorl: /nonexistent/dir/cmd: No such file or directory\n"},
      {{plain.string()}, 126, "vorl: " + plain.string() + ": Permission denied\n"},
      {{dir.string()}, 126, "vorl: " + dir.string() + ": Permission denied\n"},
  });
}

// Enough data-segment room (RLIMIT_DATA) for the command to start and
// report, and far too little for the 512 KiB rendering of a 128 KiB operand
// of control bytes (each shown as four), be it an adjustment or a command's
// name.
// A name of 751 bytes, shown in 901 (past the 256 that a diagnostic had
// without the heap), of directories that do not exist, with control bytes.
static std::string missing_long_name(const std::string &control) {
  std::string name;
  for (int k = 0; k < 150; ++k)
    name += control + "/";
  return name + "x";
}

// Under a data limit that leaves room to start and report, but far too
// little for the 512 KiB rendering of a 128 KiB operand of control bytes:
// an adjustment that cannot be shown exhausts the memory, while the name of
// a command that cannot be run is shown without the heap (cut after
// PATH_MAX bytes), and the status stays the exec's.
TEST(vorl_failures, under_a_data_limit) {
  if (built_with_asan)
    GTEST_SKIP() << "AddressSanitizer's shadow memory does not fit under a data-segment limit";
  if (runs_under_emulator())
    GTEST_SKIP() << "a data-segment limit stops the emulator, which holds the program's data";
  constexpr long data_limit = 320 * 1024;
  const std::string control_operand(128 * 1024 - 1, '\x01');
  std::string control_operand_shown;
  for (size_t k = 0; k < PATH_MAX; ++k)
    control_operand_shown += "\\001";
  control_operand_shown += "...";
  const std::filesystem::path scratch = VORL_TEST_BINARY_DIR "/vorl_test_data_limit";
  std::filesystem::create_directories(scratch);
  const std::filesystem::path plain = scratch / "not-executable";
  std::filesystem::remove(plain);
  close(open(plain.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
  std::string long_plain_file = scratch.string() + "/";
  for (int k = 0; k < 150; ++k)
    long_plain_file += "./";
  long_plain_file += "not-executable";
  const std::string too_long = vorl_on_musl() ? "Filename too long\n" : "File name too long\n";
  struct row {
    const char *name;
    std::vector<std::string> args;
    const char *locale;
    int status;
    std::string err;
  };
  const row rows[] = {
      {"an adjustment to show",
       {"-n", control_operand, "vorl"},
       "C",
       1,
       "vorl: memory exhausted\n"},
      {"a missing command with a long name",
       {missing_long_name("\x01")},
       "C",
       127,
       "vorl: " + missing_long_name("\\001") + ": No such file or directory\n"},
      {"a missing command with a long name, UTF-8",
       {missing_long_name("\x01")},
       "C.UTF-8",
       127,
       "vorl: " + missing_long_name("\\001") + ": No such file or directory\n"},
      {"a file that may not be run, by a long path, UTF-8",
       {long_plain_file},
       "C.UTF-8",
       126,
       "vorl: " + long_plain_file + ": Permission denied\n"},
      // The name is too long for a file name.
      {"the name of a command that cannot be run",
       {control_operand},
       "C",
       126,
       "vorl: " + control_operand_shown + ": " + too_long},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.name);
    run_request request;
    request.program = "/usr/bin/prlimit";
    request.argv = {"prlimit", "--data=" + std::to_string(data_limit), "vorl"};
    request.argv.insert(request.argv.end(), r.args.begin(), r.args.end());
    request.env = {std::string("LC_ALL=") + r.locale, "PATH=" + path_dir + ":/usr/bin:/bin"};
    const run_result result = run_program(request);
    EXPECT_TRUE(result.exited) << describe(result);
    EXPECT_EQ(result.status, r.status) << describe(result);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, r.err);
  }
}

// A caller that the kernel refuses a lower vorlness gets EACCES and the
// command is not run: it is vorl, which would print its vorlness. Where this
// process may lower its own, nobody is that caller.
TEST(vorl_failures, caller_refused_a_lower_vorlness) {
  for (const std::vector<std::string> &args :
       {std::vector<std::string>{"-n", "-5", "vorl"}, std::vector<std::string>{"--5", "vorl"}}) {
    SCOPED_TRACE(testing::PrintToString(args));
    run_result result;
    if (lowering_refused().empty()) {
      std::string skip;
      result = run_as_nobody(args, &skip);
      if (!skip.empty())
        GTEST_SKIP() << "this process may lower its vorlness, and " << skip;
    } else {
      run_request request = vorl_request(args);
      request.env = {"LC_ALL=C", "PATH=" + path_dir + ":/usr/bin:/bin"};
      result = run_program(request);
    }
    EXPECT_EQ(result.status, 1) << describe(result);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "vorl: cannot set vorlness: Permission denied\n");
  }
}

TEST(vorl_failures, getpriority_failing) {
  if (!strace_unusable().empty())
    GTEST_SKIP() << strace_unusable();
  for (const std::vector<std::string> &args :
       {std::vector<std::string>{}, std::vector<std::string>{"-n", "1", "vorl"}}) {
    run_result result = run_with_fault("getpriority:error=ESRCH:when=1", args);
    EXPECT_EQ(result.status, 1) << describe(result);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "vorl: cannot get vorlness: No such process\n");
  }
}

// getpriority may return -1 as a valid value; only errno tells failure.
TEST(vorl_failures, getpriority_returning_minus_one_without_errno) {
  if (!strace_unusable().empty())
    GTEST_SKIP() << strace_unusable();
  struct row {
    std::vector<std::string> args;
    std::string out;
  };
  // With a command, -1 plus the adjustment 3 is asked for; the command vorl
  // prints what it inherited.
  const row rows[] = {{{}, "-1\n"}, {{"-n", "3", "vorl"}, "2\n"}};
  bool lowering_row_left_out = false;
  for (const row &r : rows) {
    SCOPED_TRACE(testing::PrintToString(r.args));
    if (!r.args.empty() && current_vorlness() > 2 && !lowering_refused().empty()) {
      lowering_row_left_out = true;
      continue;
    }
    // The system call returns 20 - vorlness; 21 stands for -1.
    run_result result = run_with_fault("getpriority:retval=21:when=1", r.args);
    EXPECT_EQ(result.status, 0) << describe(result);
    EXPECT_EQ(result.out, r.out);
    EXPECT_EQ(result.err, "");
  }
  if (lowering_row_left_out)
    GTEST_SKIP() << "the row with a command asks for vorlness 2, below this one: "
                 << lowering_refused();
}

TEST(vorl_failures, setpriority_eperm_warns_and_runs_the_command) {
  if (!strace_unusable().empty())
    GTEST_SKIP() << strace_unusable();
  run_result result = run_with_fault("setpriority:error=EPERM:when=1", {"-n", "3", "vorl"});
  EXPECT_EQ(result.status, 0) << describe(result);
  EXPECT_EQ(result.out, line(current_vorlness()));
  EXPECT_EQ(result.err, "vorl: cannot set vorlness: Operation not permitted\n");
}

TEST(vorl_failures, setpriority_other_errors_end_without_running_the_command) {
  if (!strace_unusable().empty())
    GTEST_SKIP() << strace_unusable();
  for (const char *fault : {"setpriority:error=EINVAL:when=1", "setpriority:error=EACCES:when=1"}) {
    SCOPED_TRACE(fault);
    run_result result = run_with_fault(fault, {"-n", "3", "vorl"});
    const std::string text = std::string(fault).find("EINVAL") != std::string::npos
                                 ? "Invalid argument"
                                 : "Permission denied";
    EXPECT_EQ(result.status, 1) << describe(result);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "vorl: cannot set vorlness: " + text + "\n");
  }
}

// The adjustment is clamped to -39..39, but the sum goes to the platform
// unclamped; it limits the value itself. The platform's own limit hides the
// first clamp in the vorlness reached, so the call itself is watched.
TEST(vorl_failures, setpriority_receives_the_unclamped_sum) {
  if (!strace_unusable().empty())
    GTEST_SKIP() << strace_unusable();
  struct row {
    const char *adjustment;
    long clamped;
  };
  const row rows[] = {
      {"39", 39},
      {"100", 39},
      {"99999999999999999999", 39},
      {"-100", -39},
      {"-99999999999999999999", -39},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.adjustment);
    run_request request;
    request.program = "/usr/bin/strace";
    request.argv = {"strace",      "-qq", "-e", "trace=setpriority", "-e",
                    "signal=none", vorl,  "-n", r.adjustment,        "true"};
    run_result result = run_program(request);
    // Lowering the vorlness needs privilege; the call is made all the same.
    if (r.clamped > 0 || lowering_refused().empty()) {
      EXPECT_EQ(result.status, 0) << describe(result);
    }
    EXPECT_NE(result.err.find("setpriority(PRIO_PROCESS, 0, " +
                              std::to_string(current_vorlness() + r.clamped) + ")"),
              std::string::npos)
        << result.err;
  }
}

// The command's texts through a real catalog in the directory that it binds:
// the catalogs of the build tree are mounted over that directory in a mount
// namespace of the test's own, so nothing outside the build tree changes.
// Where nothing is installed under the prefix yet, the directory is made on
// a tmpfs mounted over its nearest existing parent, in that namespace alone;
// a parent that holds the system's programs (/ or /usr) is not covered.
// Catalog xx "translates" the formats and the command name that are printed
// as they stand as well, so that a lookup of them would show; catalog yy has
// the option messages in forms of their own.
static run_result run_with_test_catalogs(std::vector<std::string> command,
                                         const std::string &language = "xx") {
  run_request request;
  request.program = "/usr/bin/unshare";
  request.argv = {"unshare", "--mount", "--propagation", "private"};
  if (geteuid() != 0)
    request.argv.push_back("--map-root-user");
  const std::vector<std::string> script = {
      "sh", "-c",
      "d=$1; while [ -n \"$d\" ] && [ ! -d \"$d\" ]; do d=${d%/*}; done; "
      "if [ \"$d\" != \"$1\" ]; then "
      "  case $d in ''|/usr) echo \"no directory $1\" >&2; exit 99;; esac; "
      "  mount -t tmpfs tmpfs \"$d\" && mkdir -p \"$1\" || exit 99; "
      "fi; "
      "mount --bind \"$0\" \"$1\" || exit 99; shift; exec \"$@\"",
      VORL_TEST_LOCALEDIR, VORL_LOCALEDIR};
  request.argv.insert(request.argv.end(), script.begin(), script.end());
  for (auto &word : command)
    request.argv.push_back(std::move(word));
  request.env = {"LC_ALL=C.UTF-8", "LANGUAGE=" + language, "LOCPATH=" VORL_TEST_LOCPATH,
                 "PATH=" + path_dir + ":/usr/bin:/bin"};
  return run_program(request);
}

// Why the test catalogs cannot be mounted here, or "" where they can.
static std::string catalogs_unmountable() {
  const run_result result = run_with_test_catalogs({"true"});
  if (result.exited && result.status == 0)
    return "";
  const std::string said = result.err.substr(0, result.err.find('\n'));
  if (result.exited && result.status == 99)
    return "the test catalogs cannot be mounted over " VORL_LOCALEDIR ": " + said;
  return "no mount namespace to mount the test catalogs in: " + said;
}

// Why the command's texts cannot be seen through the test catalogs here, or
// "" where they can.
static std::string catalogs_unusable() {
  if (vorl_on_musl())
    return "musl's gettext translates nothing in its built-in C.UTF-8 locale, which the "
           "catalog tests run in";
  return catalogs_unmountable();
}

TEST(vorl_catalog, messages_are_looked_up_and_formats_are_not) {
  if (const std::string why = catalogs_unusable(); !why.empty())
    GTEST_SKIP() << why;
  struct row {
    const char *fault; // the fault strace injects, or null
    std::vector<std::string> args;
    int status;
    std::string out, err;
  };
  const row rows[] = {
      {nullptr, {"-n", "x"}, 1, "", "vorl: adjustment \u2039x\u203a is invalid\n"},
      {nullptr, {"-n", "5"}, 1, "", "vorl: an adjustment needs a command\nSee vorl --help.\n"},
      // The option as typed is shown escaped inside the translation's marks.
      {nullptr, {"--a\x1b=5"}, 1, "", "vorl: option «--a\\033=5» unknown\nSee vorl --help.\n"},
      {nullptr, {"-\x7f"}, 1, "", "vorl: option letter «\\177» unknown\nSee vorl --help.\n"},
      {nullptr, {"-n"}, 1, "", "vorl: option letter n needs its argument\nSee vorl --help.\n"},
      {nullptr,
       {"--adj"},
       1,
       "",
       "vorl: option --adjustment needs its argument\nSee vorl --help.\n"},
      {nullptr, {}, 0, line(current_vorlness()), ""},
      {nullptr, {"no-such-command"}, 127, "", "vorl: no-such-command: No such file or directory\n"},
      {"getpriority:error=ESRCH:when=1", {}, 1, "", "vorl: vorlness unreadable: No such process\n"},
      {"setpriority:error=EPERM:when=1",
       {"-n", "3", "vorl"},
       0,
       line(current_vorlness()),
       "vorl: vorlness unchangeable: Operation not permitted\n"},
      {"setpriority:error=EINVAL:when=1",
       {"-n", "3", "vorl"},
       1,
       "",
       "vorl: vorlness unchangeable: Invalid argument\n"},
  };
  bool fault_rows_left_out = false;
  for (const row &r : rows) {
    SCOPED_TRACE(std::string(r.fault ? r.fault : "no fault") + " " +
                 testing::PrintToString(r.args));
    std::vector<std::string> command;
    if (r.fault) {
      if (!strace_unusable().empty()) {
        fault_rows_left_out = true;
        continue;
      }
      command = strace_with_fault(r.fault);
    }
    command.push_back("vorl");
    command.insert(command.end(), r.args.begin(), r.args.end());
    run_result result = run_with_test_catalogs(command);
    EXPECT_EQ(result.status, r.status) << describe(result);
    EXPECT_EQ(result.out, r.out);
    EXPECT_EQ(result.err, r.err);
  }
  if (fault_rows_left_out)
    GTEST_SKIP() << "the rows with an injected fault: " << strace_unusable();
}

// The closing mark that the option is escaped against is what follows the
// translation's %s, past a percent sign before it and up to a conversion
// after it; a translation that gives the operand's position has none found,
// and still composes its line.
TEST(vorl_catalog, option_messages_in_other_forms_of_translation) {
  if (const std::string why = catalogs_unusable(); !why.empty())
    GTEST_SKIP() << why;
  struct row {
    std::vector<std::string> args;
    std::string first_line;
  };
  const row rows[] = {
      {{"--a\xc2\xbb\x1b"}, "vorl: 100% unknown: \u00ab--a\\\u00bb\\033\u00bb%"},
      {{"-\x7f"}, "vorl: letter \\177 unknown"},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(testing::PrintToString(r.args));
    std::vector<std::string> command = {"vorl"};
    command.insert(command.end(), r.args.begin(), r.args.end());
    const run_result result = run_with_test_catalogs(command, "yy");
    EXPECT_EQ(result.status, 1) << describe(result);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err.substr(0, result.err.find('\n')), r.first_line) << describe(result);
  }
}
