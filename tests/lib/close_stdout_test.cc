// The exit-time output check: close_stream_checked on real streams in each
// state it distinguishes, the exit handler in forked children, and the
// command itself with its standard descriptors full or closed.

#include "close_stdout.h"
#include "failure_status.h"
#include "quote.h"
#include "run_in_child.h"
#include "run_program.h"
#include "strace_fault.h"
#include "test_catalog.h"
#include "try_help.h"
#include "vorlness.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

// Read ends of the pipes that the streams below write to, closed at the end.
static std::vector<int> read_ends;

static FILE *pipe_stream() {
  int fds[2];
  if (pipe(fds) != 0)
    return nullptr;
  read_ends.push_back(fds[0]);
  return fdopen(fds[1], "w");
}

static FILE *full_stream() {
  return fopen("/dev/full", "w");
}

// A stream whose close fails with EIO while nothing is pending: no
// descriptor-backed stream fails to close that way on demand.
static FILE *stream_failing_to_close() {
  cookie_io_functions_t functions = {};
  functions.write = [](void *, const char *, size_t size) -> ssize_t {
    return static_cast<ssize_t>(size);
  };
  functions.close = [](void *) {
    errno = EIO;
    return -1;
  };
  return fopencookie(nullptr, "w", functions);
}

// Sets the error indicator through a write that fails, leaving nothing
// pending.
static FILE *with_failed_write(FILE *stream) {
  fputs("lost", stream);
  fflush(stream);
  return stream;
}

// Closes the stream's descriptor, so that fclose meets a descriptor that is
// not open.
static FILE *descriptor_closed(FILE *stream) {
  close(fileno(stream));
  return stream;
}

TEST(close_stream_checked, every_state_of_a_stream) {
  struct row {
    const char *name;
    std::function<FILE *()> make;
    int result;
    int errno_after;
  };
  const row rows[] = {
      {"written and closed cleanly",
       [] {
         FILE *s = pipe_stream();
         fputs("data", s);
         return s;
       },
       0, EINTR},
      {"pending bytes, the final flush fails on a full device",
       [] {
         FILE *s = full_stream();
         fputs("data", s);
         return s;
       },
       EOF, ENOSPC},
      {"pending bytes, descriptor not open",
       [] {
         FILE *s = pipe_stream();
         fputs("data", s);
         return descriptor_closed(s);
       },
       EOF, EBADF},
      {"nothing pending, descriptor not open", [] { return descriptor_closed(pipe_stream()); }, 0,
       EBADF},
      {"nothing pending, close fails otherwise", [] { return stream_failing_to_close(); }, EOF,
       EIO},
      {"earlier write failed, close fails on a descriptor not open",
       [] { return descriptor_closed(with_failed_write(full_stream())); }, EOF, EBADF},
      {"earlier write failed, more pending, final flush fails",
       [] {
         FILE *s = with_failed_write(full_stream());
         fputs("more", s);
         return s;
       },
       EOF, ENOSPC},
      {"earlier write failed, close succeeds", [] { return with_failed_write(full_stream()); }, EOF,
       0},
      {"unbuffered write failed, close succeeds",
       [] {
         FILE *s = full_stream();
         setvbuf(s, nullptr, _IONBF, 0);
         fputs("lost", s);
         return s;
       },
       EOF, 0},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.name);
    FILE *stream = r.make();
    ASSERT_NE(stream, nullptr);
    // A value no step sets, to tell "untouched" from "set".
    errno = EINTR;
    const int result = close_stream_checked(stream);
    const int errno_after = errno;
    EXPECT_EQ(result, r.result);
    EXPECT_EQ(errno_after, r.errno_after) << strerror(errno_after);
  }
  for (int fd : read_ends)
    close(fd);
  read_ends.clear();
}

const char program_name[] = "prog";

// The body of a child: the handler registered as the command registers it,
// then what the test writes, then exit with the status given.
struct exit_case {
  const char *name;
  stream_setup out;
  std::function<void()> write;
  int exit_status;
  int expected_status;
  std::string expected_err;
};

static void run_exit_cases(const std::vector<exit_case> &cases) {
  for (const exit_case &c : cases) {
    SCOPED_TRACE(c.name);
    run_result result = run_in_child(
        [&] {
          program_invocation_name = const_cast<char *>(program_name);
          atexit(close_stdout_at_exit);
          c.write();
          exit(c.exit_status);
        },
        c.out);
    EXPECT_TRUE(result.exited) << describe(result);
    EXPECT_EQ(result.status, c.expected_status);
    EXPECT_EQ(result.err, c.expected_err);
  }
}

static void print_data() {
  printf("data\n");
}

static void print_unbuffered() {
  setvbuf(stdout, nullptr, _IONBF, 0);
  printf("data\n");
}

TEST(close_stdout_at_exit_DeathTest, messages_and_statuses) {
  run_exit_cases({
      {"output through", stream_setup::capture, print_data, 0, 0, ""},
      {"output through, status 3 kept", stream_setup::capture, print_data, 3, 3, ""},
      {"flush at exit fails", stream_setup::full, print_data, 0, 1,
       "prog: write error: No space left on device\n"},
      {"flush at exit fails, status 3 replaced", stream_setup::full, print_data, 3, 1,
       "prog: write error: No space left on device\n"},
      {"write failed during the run", stream_setup::full, print_unbuffered, 0, 1,
       "prog: write error\n"},
      {"stdout closed, nothing written", stream_setup::closed, [] {}, 0, 0, ""},
      {"stdout closed, nothing written, status 3 kept", stream_setup::closed, [] {}, 3, 3, ""},
      {"stdout closed, something written", stream_setup::closed, print_data, 0, 1,
       "prog: write error: Bad file descriptor\n"},
      {"full device, nothing written", stream_setup::full, [] {}, 0, 0, ""},
  });
}

TEST(close_stdout_at_exit_DeathTest, failure_status_ends_the_process) {
  run_exit_cases({
      {"flush at exit fails", stream_setup::full,
       [] {
         failure_status = 4;
         print_data();
       },
       0, 4, "prog: write error: No space left on device\n"},
  });
}

// The name given is quoted with quote_colon; in the default (literal) style
// a plain name comes out unchanged.
TEST(close_stdout_at_exit_DeathTest, output_file_name_in_the_message) {
  run_exit_cases({
      {"flush at exit fails", stream_setup::full,
       [] {
         set_output_file_name("out.txt");
         print_data();
       },
       0, 1, "prog: out.txt: write error: No space left on device\n"},
      {"write failed during the run", stream_setup::full,
       [] {
         set_output_file_name("out.txt");
         print_unbuffered();
       },
       0, 1, "prog: out.txt: write error\n"},
      {"the last call wins", stream_setup::full,
       [] {
         set_output_file_name("first.txt");
         set_output_file_name("second.txt");
         print_data();
       },
       0, 1, "prog: second.txt: write error: No space left on device\n"},
      {"a null name drops the name", stream_setup::full,
       [] {
         set_output_file_name("out.txt");
         set_output_file_name(nullptr);
         print_data();
       },
       0, 1, "prog: write error: No space left on device\n"},
      {"no failure, no message", stream_setup::capture,
       [] {
         set_output_file_name("out.txt");
         print_data();
       },
       0, 0, ""},
      // With an escaping default style the quoting shows: the colon and the
      // newline are escaped.
      {"the name as quote_colon renders it", stream_setup::full,
       [] {
         quote_options_set_style(nullptr, style_escape);
         set_output_file_name("a:b\n");
         print_data();
       },
       0, 1, "prog: a\\:b\\n: write error: No space left on device\n"},
      {"the name is kept by reference", stream_setup::full,
       [] {
         static char name[] = "old.txt";
         set_output_file_name(name);
         memcpy(name, "new", 3);
         print_data();
       },
       0, 1, "prog: new.txt: write error: No space left on device\n"},
  });
}

// Only "write error" is looked up; the formats and the file name are not.
// The catalog is first loaded by that lookup, after the close, and errno
// must survive it.
TEST(close_stdout_at_exit_DeathTest, message_through_the_catalog) {
  run_exit_cases({
      {"flush at exit fails", stream_setup::full,
       [] {
         use_test_catalog();
         print_data();
       },
       0, 1, "prog: Schreibfehler: No space left on device\n"},
      {"with a file name", stream_setup::full,
       [] {
         use_test_catalog();
         set_output_file_name("out.txt");
         print_data();
       },
       0, 1, "prog: out.txt: Schreibfehler: No space left on device\n"},
  });
}

static void report_exit_handler() {
  ssize_t ignored = write(2, "later handler ran\n", 18);
  (void)ignored;
}

// After a failure the handler ends the process at once: a handler
// registered before it (so due to run after it) never runs.
TEST(close_stdout_at_exit_DeathTest, failure_skips_the_remaining_handlers) {
  run_exit_cases({
      {"flush at exit fails", stream_setup::full,
       [] {
         atexit(report_exit_handler);
         atexit(close_stdout_at_exit);
         print_data();
       },
       0, 1, "prog: write error: No space left on device\n"},
  });
}

TEST(close_stdout_at_exit_DeathTest, standard_error_failing_alone) {
  struct row {
    const char *name;
    bool write_to_stderr;
    int expected_status;
  };
  const row rows[] = {
      {"a write to standard error failed", true, 1},
      {"nothing written to standard error", false, 0},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.name);
    run_result result = run_in_child(
        [&] {
          atexit(close_stdout_at_exit);
          print_data();
          if (r.write_to_stderr)
            fputs("warning\n", stderr);
          exit(0);
        },
        stream_setup::capture, stream_setup::full);
    EXPECT_TRUE(result.exited) << describe(result);
    EXPECT_EQ(result.status, r.expected_status);
    EXPECT_EQ(result.out, "data\n");
  }
}

// The command, run with its standard descriptors full or closed.

const std::string no_space = "vorl: write error: No space left on device\n";

TEST(close_stdout_command, output_lost_on_a_full_device) {
  for (const char *arg : {"", "--help", "--version"}) {
    SCOPED_TRACE(arg);
    run_request request =
        vorl_request(*arg ? std::vector<std::string>{arg} : std::vector<std::string>{});
    request.out = stream_setup::full;
    run_result result = run_program(request);
    EXPECT_EQ(result.status, 1) << describe(result);
    // musl's standard output writes at the first newline until it finds it
    // is no terminal: one line fails at once and nothing is pending at the
    // close, which goes through, so no system error is named. Behind
    // glibc's full buffering, and after more lines, the close fails.
    EXPECT_EQ(result.err, vorl_on_musl() && !*arg ? "vorl: write error\n" : no_space);
  }
}

TEST(close_stdout_command, stdout_closed_from_the_start) {
  struct row {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  const row rows[] = {
      // Nothing is written to standard output: the status stays.
      {{"-n", "5"}, 1, "vorl: a command must be given with an adjustment\n" + try_help},
      {{"/nonexistent/command"}, 127, "vorl: /nonexistent/command: No such file or directory\n"},
      // The printed vorlness cannot go anywhere.
      {{}, 1, "vorl: write error: Bad file descriptor\n"},
      {{"--version"}, 1, "vorl: write error: Bad file descriptor\n"},
      {{"--help"}, 1, "vorl: write error: Bad file descriptor\n"},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(testing::PrintToString(r.args));
    run_request request = vorl_request(r.args);
    request.out = stream_setup::closed;
    run_result result = run_program(request);
    EXPECT_EQ(result.status, r.status) << describe(result);
    EXPECT_EQ(result.err, r.err);
  }
}

TEST(close_stdout_command, stderr_failing_alone) {
  // The diagnostic cannot be written; 127 becomes failure_status.
  run_request request = vorl_request({"/nonexistent/command"});
  request.err = stream_setup::full;
  run_result result = run_program(request);
  EXPECT_EQ(result.status, 1) << describe(result);
  EXPECT_EQ(result.out, "");

  // Nothing is written to standard error, so nothing fails there.
  request = vorl_request({});
  request.err = stream_setup::full;
  result = run_program(request);
  EXPECT_EQ(result.status, 0) << describe(result);
  EXPECT_EQ(result.out, current_vorlness_line());
}

TEST(close_stdout_command, a_successful_exec_skips_the_check) {
  for (stream_setup out : {stream_setup::full, stream_setup::closed}) {
    SCOPED_TRACE(out == stream_setup::full ? "stdout full" : "stdout closed");
    run_request request = vorl_request({"-n", "0", "sh", "-c", "exit 3"});
    request.out = out;
    request.err = stream_setup::full;
    run_result result = run_program(request);
    EXPECT_EQ(result.status, 3) << describe(result);
  }
}

// The check would fail here: the EPERM warning, the only text written before
// an exec, fails on a full standard error. The command's status shows that
// the check never ran. No unprivileged caller meets EPERM for its own
// process, so the refusal is injected.
TEST(close_stdout_command, a_successful_exec_skips_the_check_after_a_failed_warning) {
  if (!strace_unusable().empty())
    GTEST_SKIP() << strace_unusable();
  run_request request =
      fault_request("setpriority:error=EPERM:when=1", {"-n", "1", "sh", "-c", "exit 3"});
  request.err = stream_setup::full;
  run_result result = run_program(request);
  EXPECT_EQ(result.status, 3) << describe(result);
}
