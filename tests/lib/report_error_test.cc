// The library's diagnostic line, called in a forked child: the bytes it
// composes for each kind of format, the standard output flushed first, the
// exit with its status and the exit handlers run, and a line longer than
// the buffer written whole.

#include "report_error.h"
#include "run_in_child.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <errno.h>
#include <functional>
#include <string>

#include <gtest/gtest.h>

const std::string name = "report_test";

static run_result in_child(const std::function<void()> &body) {
  return run_in_child([&] {
    program_invocation_name = const_cast<char *>(name.c_str());
    body();
  });
}

TEST(report_error, composes_each_kind_of_format) {
  const std::string no_such = strerror(ENOENT);
  struct row {
    const char *what;
    std::function<void()> call;
    std::string err;
  };
  const row rows[] = {
      {"a text", [] { report_error(0, 0, "%s", "abc"); }, "abc"},
      {"a text and the error's", [] { report_error(0, ENOENT, "%s", "abc"); }, "abc: " + no_such},
      {"words around it", [] { report_error(0, 0, "option '%s' here", "--x"); },
       "option '--x' here"},
      {"a character", [] { report_error(0, 0, "-- '%c'", 'n'); }, "-- 'n'"},
      {"numbers", [] { report_error(0, 0, "%d %d %d", 0, -42, INT_MIN); }, "0 -42 -2147483648"},
      {"a percent sign", [] { report_error(0, 0, "100%% of %s", "it"); }, "100% of it"},
      {"positions", [] { report_error(0, 0, "%2$s then %1$s", "one", "two"); }, "two then one"},
      {"a position used twice", [] { report_error(0, 0, "%1$s=%1$s", "x"); }, "x=x"},
      {"two texts", [] { report_error(0, 0, "%s: %s", "file", "write error"); },
       "file: write error"},
      // A conversion that is not composed is shown as it stands.
      {"a width", [] { report_error(0, 0, "[%5s]", "ab"); }, "[%5s]"},
      {"a long", [] { report_error(0, 0, "%ld", 7L); }, "%ld"},
      {"no conversion", [] { report_error(0, 0, "plain"); }, "plain"},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.what);
    const run_result result = in_child(r.call);
    EXPECT_EQ(result.status, child_body_returned) << describe(result);
    EXPECT_EQ(result.err, name + ": " + r.err + "\n");
  }
}

// A format that is not composed in place is shown as it stands, and its
// arguments are not read: conversions out of the positions there are, at
// odds with each other or with a position left out, and a '%' at the end.
// (Such a format can only come from a catalog; the compiler checks the
// English ones, so these reach the function through a variable.)
TEST(report_error, formats_not_composed_stand_as_they_are) {
  const char *const formats[] = {
      "%0$s",          "%10$s",      "%100$s",    "%123456789012$s",
      "%1$s and %1$d", "%2$s alone", "%1$s %3$s", "ends in %",
  };
  for (const char *format : formats) {
    SCOPED_TRACE(format);
    const run_result result = in_child([format] { report_error(0, 0, format, "x", "y", "z"); });
    EXPECT_EQ(result.status, child_body_returned) << describe(result);
    EXPECT_EQ(result.err, name + ": " + format + "\n");
  }
}

// A line with nothing in it is no write at all.
TEST(report_error, an_empty_line_writes_nothing) {
  const char *const empty = "";
  // The empty format is the case under test, which clang's format check
  // would reject.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-zero-length"
  const run_result result = in_child([empty] { report_line(empty, "unused"); });
#pragma GCC diagnostic pop
  EXPECT_EQ(result.status, child_body_returned) << describe(result);
  EXPECT_EQ(result.err, "");
}

// A status other than 0 exits with it, after standard output went out
// first, and the exit handlers run.
TEST(report_error, flushes_standard_output_and_exits_with_the_status) {
  const run_result result = in_child([] {
    atexit([] { fputs("handler\n", stdout); });
    fputs("pending", stdout);
    report_error(3, 0, "%s", "fatal");
  });
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.status, 3);
  EXPECT_EQ(result.out, "pendinghandler\n");
  EXPECT_EQ(result.err, name + ": fatal\n");
}

// A line longer than PIPE_BUF, from a text of its own or a format, arrives
// whole.
TEST(report_error, long_lines_arrive_whole) {
  const std::string text(3 * PIPE_BUF + 17, 'x');
  struct row {
    const char *what;
    std::function<void()> call;
    std::string err;
  };
  const row rows[] = {
      {"a text", [&] { report_error(0, ENOENT, "%s", text.c_str()); },
       name + ": " + text + ": " + strerror(ENOENT) + "\n"},
      {"a format", [&] { report_error(0, 0, "<%s>", text.c_str()); }, name + ": <" + text + ">\n"},
      {"a line of its own", [&] { report_line("%s\n", text.c_str()); }, text + "\n"},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.what);
    const run_result result = in_child(r.call);
    EXPECT_EQ(result.status, child_body_returned) << describe(result).substr(0, 500);
    EXPECT_EQ(result.err, r.err);
  }
}

// A write that fails leaves the mark on standard error that the check at
// exit reads.
TEST(report_error, failed_write_marks_standard_error) {
  const run_result result = run_in_child(
      [] {
        report_error(0, 0, "%s", "lost");
        _exit(ferror(stderr) ? 5 : 6);
      },
      stream_setup::capture, stream_setup::full);
  EXPECT_EQ(result.status, 5) << describe(result);
}
