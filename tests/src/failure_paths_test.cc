// Every failure that the command and its library report, one row each:
// what triggers it, and exactly what the process then writes and how it
// ends. A failure is produced for real where the platform can be made to
// fail (a full device, a closed descriptor, an unprivileged user, a resource
// limit, a missing or non-executable file) and injected with strace where it
// cannot. Some rows repeat cases of the command's own tests; this table is
// the one place that lists them all.

#include "alloc_or_die.h"
#include "close_stdout.h"
#include "quote.h"
#include "run_in_child.h"
#include "run_program.h"
#include "sanitizers.h"
#include "version_banner.h"
#include "xstrtol.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

const std::string vorl = VORL_BINARY;
const std::string try_help = "Try `vorl --help' for more information.\n";

std::string own_vorlness_line() {
  errno = 0;
  return std::to_string(getpriority(PRIO_PROCESS, 0)) + "\n";
}

// How a row's failure is brought about.
enum class trigger {
  arguments,    // the arguments alone
  strace_fault, // strace -e inject= with the row's fault
  unprivileged, // run as nobody, from a copy in a folder nobody can enter
  data_limit,   // a data-segment limit (RLIMIT_DATA) of data_limit bytes
  descriptor,   // standard output set up as the row's stdout_setup
};

struct command_row {
  const char *failure;
  trigger how;
  std::vector<std::string> args;
  int status;
  std::string out;
  std::string err;
  std::string fault = {};                            // strace_fault
  stream_setup stdout_setup = stream_setup::capture; // descriptor
  std::string locale = "C";                          // data_limit
};

// A scratch directory in the build tree for files that rows need.
const fs::path scratch = fs::path(VORL_TEST_BINARY_DIR) / "failure_paths";

std::string non_executable_file() {
  fs::create_directories(scratch);
  const fs::path file = scratch / "not-executable";
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd >= 0)
    close(fd);
  chmod(file.c_str(), 0644);
  return file.string();
}

// Enough data-segment room for the command to start and report, and far
// too little for the 512 KiB rendering of a 128 KiB operand of control
// bytes (each shown as four).
constexpr long data_limit = 320 * 1024;
const std::string control_operand(128 * 1024 - 1, '\x01');

// How the diagnostic of a failed exec shows control_operand: escaped, and
// cut after PATH_MAX bytes.
std::string control_operand_shown() {
  std::string shown;
  for (size_t k = 0; k < PATH_MAX; ++k)
    shown += "\\001";
  return shown + "...";
}

// Runs row.args (after argv[0] "vorl") as the row's trigger asks. A row
// that cannot be run here gives the reason in *skip.
run_result run_command_row(const command_row &row, std::string *skip) {
  run_request request = vorl_request(row.args);
  switch (row.how) {
  case trigger::arguments:
    break;
  case trigger::descriptor:
    request.out = row.stdout_setup;
    break;
  case trigger::strace_fault:
    if (access("/usr/bin/strace", X_OK) != 0) {
      *skip = "strace is not installed";
      return {};
    }
    request.program = "/usr/bin/strace";
    request.argv = {"strace", "-qq", "-o", "/dev/null", "-e", "inject=" + row.fault, "vorl"};
    request.argv.insert(request.argv.end(), row.args.begin(), row.args.end());
    request.env = {"LC_ALL=C", "PATH=" VORL_TEST_BINARY_DIR "/path:/usr/bin:/bin"};
    break;
  case trigger::data_limit:
    if (built_with_asan) {
      *skip = "AddressSanitizer's shadow memory does not fit under a data-segment limit";
      return {};
    }
    if (runs_under_emulator()) {
      *skip = "a data-segment limit stops the emulator, which holds the program's data";
      return {};
    }
    request.program = "/usr/bin/prlimit";
    request.argv = {"prlimit", "--data=" + std::to_string(data_limit), "vorl"};
    request.argv.insert(request.argv.end(), row.args.begin(), row.args.end());
    request.env = {"LC_ALL=" + row.locale, "PATH=" VORL_TEST_BINARY_DIR "/path:/usr/bin:/bin"};
    break;
  case trigger::unprivileged: {
    if (geteuid() != 0)
      break; // already unprivileged
    // The build tree may sit where nobody cannot enter: run a copy, found
    // on PATH so that it is invoked as plain vorl.
    char temp[] = "/tmp/vorl-failure-paths-XXXXXX";
    if (!mkdtemp(temp)) {
      *skip = "no temporary directory";
      return {};
    }
    chmod(temp, 0755);
    fs::copy_file(vorl, std::string(temp) + "/vorl");
    chmod((std::string(temp) + "/vorl").c_str(), 0755);
    request.program = "/usr/bin/setpriv";
    request.argv = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--", "vorl"};
    request.argv.insert(request.argv.end(), row.args.begin(), row.args.end());
    request.env = {"LC_ALL=C", "PATH=" + std::string(temp) + ":/usr/bin:/bin"};
    run_result result = run_program(request);
    fs::remove_all(temp);
    return result;
  }
  }
  return run_program(request);
}

// A name of 751 bytes, shown in 901 (past the 256 that a diagnostic had
// without the heap), of directories that do not exist, with control bytes.
std::string missing_long_name() {
  std::string name;
  for (int k = 0; k < 150; ++k)
    name += "\x01/";
  return name + "x";
}

std::string missing_long_name_shown() {
  std::string shown;
  for (int k = 0; k < 150; ++k)
    shown += "\\001/";
  return shown + "x";
}

TEST(failure_paths, command) {
  const std::string plain_file = non_executable_file();
  std::string long_plain_file = scratch.string() + "/";
  for (int k = 0; k < 150; ++k)
    long_plain_file += "./";
  long_plain_file += "not-executable";
  const command_row rows[] = {
      {"option error",
       trigger::arguments,
       {"-x", "vorl"},
       1,
       "",
       "vorl: invalid option -- 'x'\n" + try_help},
      {"invalid adjustment",
       trigger::arguments,
       {"-n", "5x", "vorl"},
       1,
       "",
       "vorl: invalid adjustment `5x'\n"},
      {"adjustment without a command",
       trigger::arguments,
       {"-n", "5"},
       1,
       "",
       "vorl: a command must be given with an adjustment\n" + try_help},
      {"getpriority fails, no command",
       trigger::strace_fault,
       {},
       1,
       "",
       "vorl: cannot get vorlness: No such process\n",
       "getpriority:error=ESRCH:when=1"},
      {"getpriority fails, with a command",
       trigger::strace_fault,
       {"-n", "1", "vorl"},
       1,
       "",
       "vorl: cannot get vorlness: No such process\n",
       "getpriority:error=ESRCH:when=1"},
      // The command still runs, at the vorlness it had: it prints that.
      {"setpriority fails with EPERM",
       trigger::strace_fault,
       {"-n", "3", "vorl"},
       0,
       own_vorlness_line(),
       "vorl: cannot set vorlness: Operation not permitted\n",
       "setpriority:error=EPERM:when=1"},
      // The command would print the vorlness: nothing on standard output
      // shows that it was not run.
      {"setpriority fails otherwise (EACCES)",
       trigger::unprivileged,
       {"--5", "vorl"},
       1,
       "",
       "vorl: cannot set vorlness: Permission denied\n"},
      {"exec fails with ENOENT",
       trigger::arguments,
       {"no-such-command-here", "a"},
       127,
       "",
       "vorl: no-such-command-here: No such file or directory\n"},
      {"exec fails otherwise (EACCES)",
       trigger::arguments,
       {plain_file},
       126,
       "",
       "vorl: " + plain_file + ": Permission denied\n"},
      {"write error at exit: output still pending",
       trigger::descriptor,
       {},
       1,
       "",
       // (written at the first newline by musl, which so names no error)
       vorl_on_musl() ? "vorl: write error\n" : "vorl: write error: No space left on device\n",
       {},
       stream_setup::full},
      {"write error at exit: standard output closed and written to",
       trigger::descriptor,
       {"--help"},
       1,
       "",
       "vorl: write error: Bad file descriptor\n",
       {},
       stream_setup::closed},
      {"memory exhausted",
       trigger::data_limit,
       {"-n", control_operand, "vorl"},
       1,
       "",
       "vorl: memory exhausted\n"},
      // Showing the name of a command that cannot be run needs no memory
      // from the heap: the status stays the exec's.
      {"exec fails with ENOENT under a data limit",
       trigger::data_limit,
       {missing_long_name()},
       127,
       "",
       "vorl: " + missing_long_name_shown() + ": No such file or directory\n"},
      {"exec fails with ENOENT under a data limit, UTF-8",
       trigger::data_limit,
       {missing_long_name()},
       127,
       "",
       "vorl: " + missing_long_name_shown() + ": No such file or directory\n",
       {},
       {},
       "C.UTF-8"},
      {"exec fails otherwise (EACCES) under a data limit, UTF-8",
       trigger::data_limit,
       {long_plain_file},
       126,
       "",
       "vorl: " + long_plain_file + ": Permission denied\n",
       {},
       {},
       "C.UTF-8"},
      // The name is too long for a file name.
      {"exec fails under a data limit",
       trigger::data_limit,
       {control_operand},
       126,
       "",
       "vorl: " + control_operand_shown() + ": " +
           (vorl_on_musl() ? "Filename too long\n" : "File name too long\n")},
  };
  for (const command_row &row : rows) {
    SCOPED_TRACE(row.failure);
    std::string skip;
    const run_result result = run_command_row(row, &skip);
    if (!skip.empty()) {
      std::printf("row \"%s\" not run: %s\n", row.failure, skip.c_str());
      continue;
    }
    EXPECT_TRUE(result.exited) << describe(result);
    EXPECT_EQ(result.status, row.status) << describe(result);
    EXPECT_EQ(result.out, row.out);
    EXPECT_EQ(result.err, row.err);
  }
}

// The library's failures, in a forked child of this program.
constexpr const char *program_name = "failure_paths_test";

void named() {
  program_invocation_name = const_cast<char *>(program_name);
  program_invocation_short_name = const_cast<char *>(program_name);
}

struct library_row {
  const char *failure;
  std::function<void()> body;
  stream_setup out;
  stream_setup err;
  int status; // the exit status, or -1 for death by SIGABRT
  std::string out_text;
  std::string err_pattern; // a regular expression for the whole of it
};

// The banner's text before the line of authors, which an empty list never
// reaches.
std::string banner_without_authors() {
  std::string text;
  char *buffer = nullptr;
  size_t size = 0;
  FILE *stream = open_memstream(&buffer, &size);
  version_banner(stream, "vorl", "Zel galdrun", "1.0", "someone", static_cast<char *>(nullptr));
  fclose(stream);
  text.assign(buffer, size);
  free(buffer);
  return text.substr(0, text.rfind("Written by"));
}

TEST(failure_paths_DeathTest, library) {
  const library_row rows[] = {
      {"base outside 0..36",
       [] {
         named();
         long value;
         xstrtol("5", nullptr, 37, &value, "");
       },
       stream_setup::capture, stream_setup::capture, -1, "",
       // The platform's report names the function by its full signature.
       "failure_paths_test: lib/xstrtol\\.cc:[0-9]+: (strtol_result )?xstrtol\\(.*\\): "
       "Assertion `0 <= strtol_base && strtol_base <= 36' failed\\.\n"},
      {"negative slot number",
       [] {
         named();
         quote_in_slot(-1, "a", nul_terminated_size, nullptr);
       },
       stream_setup::capture, stream_setup::capture, -1, "", ""},
      {"slot vector beyond what can be counted",
       [] {
         named();
         quote_in_slot(INT_MAX, "a", nul_terminated_size, nullptr);
       },
       stream_setup::capture, stream_setup::capture, 1, "",
       "failure_paths_test: memory exhausted\n"},
      // Unbuffered, the banner's text reaches the pipe before the abort.
      {"empty author list",
       [] {
         named();
         setvbuf(stdout, nullptr, _IONBF, 0);
         version_banner(stdout, "vorl", "Zel galdrun", "1.0", static_cast<char *>(nullptr));
       },
       stream_setup::capture, stream_setup::capture, -1, banner_without_authors(), ""},
      {"write error at exit: output still pending",
       [] {
         named();
         atexit(close_stdout_at_exit);
         fputs("lost", stdout);
         exit(0);
       },
       stream_setup::full, stream_setup::capture, 1, "",
       "failure_paths_test: write error: No space left on device\n"},
      // Nothing pending and the close succeeds: no system error describes
      // what was lost.
      {"write error at exit: an earlier write failed",
       [] {
         named();
         atexit(close_stdout_at_exit);
         setvbuf(stdout, nullptr, _IONBF, 0);
         fputs("lost", stdout);
         exit(0);
       },
       stream_setup::full, stream_setup::capture, 1, "", "failure_paths_test: write error\n"},
      {"write error at exit replaces another exit status",
       [] {
         named();
         atexit(close_stdout_at_exit);
         fputs("lost", stdout);
         exit(3);
       },
       stream_setup::full, stream_setup::capture, 1, "",
       "failure_paths_test: write error: No space left on device\n"},
      // Standard error cannot carry a message about itself.
      {"output lost on standard error",
       [] {
         named();
         atexit(close_stdout_at_exit);
         fputs("lost", stderr);
         exit(0);
       },
       stream_setup::capture, stream_setup::full, 1, "", ""},
  };
  for (const library_row &row : rows) {
    SCOPED_TRACE(row.failure);
    const run_result result = run_in_child(row.body, row.out, row.err);
    if (row.status < 0) {
      EXPECT_FALSE(result.exited) << describe(result);
      EXPECT_EQ(result.signal, SIGABRT) << describe(result);
    } else {
      EXPECT_TRUE(result.exited) << describe(result);
      EXPECT_EQ(result.status, row.status) << describe(result);
    }
    EXPECT_EQ(result.out, row.out_text);
    EXPECT_TRUE(std::regex_match(result.err, std::regex(row.err_pattern))) << result.err;
  }
}

} // namespace
