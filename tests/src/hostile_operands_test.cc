// Operands made to break a terminal or the program: control bytes, terminal
// escape sequences, invalid and cut-off multibyte sequences, an operand of
// 128 KiB, thousands of arguments. The command must end normally, show no
// control character of an operand raw in its own diagnostics, and take time
// in proportion to what it is given.

#include "run_program.h"

#include <algorithm>
#include <string>
#include <sys/resource.h>
#include <vector>

#include <gtest/gtest.h>

namespace {

const std::string vorl = VORL_BINARY;

// The longest single argument the kernel passes (MAX_ARG_STRLEN, 128 KiB,
// with the terminator).
constexpr size_t longest_argument = 128 * 1024 - 1;

struct locale_case {
  const char *name;
  bool utf8;
};

const locale_case locales[] = {{"C", false}, {"C.UTF-8", true}, {"zh_TW.BIG5", false}};

run_request in_locale(const locale_case &locale, std::vector<std::string> args) {
  run_request request = vorl_request(std::move(args));
  request.env = {std::string("LC_ALL=") + locale.name, "LOCPATH=" VORL_TEST_LOCPATH,
                 "PATH=/usr/bin:/bin"};
  return request;
}

// The character at text[*i] as UTF-8, advancing *i; -1 for a byte that
// starts no valid sequence.
long next_utf8(const std::string &text, size_t *i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(*i);
  int extra = lead < 0x80             ? 0
              : (lead & 0xE0) == 0xC0 ? 1
              : (lead & 0xF0) == 0xE0 ? 2
              : (lead & 0xF8) == 0xF0 ? 3
                                      : -1;
  if (extra < 0 || *i + extra >= text.size()) {
    ++*i;
    return -1;
  }
  long c = extra == 0 ? lead : lead & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    if ((byte(*i + k) & 0xC0) != 0x80) {
      ++*i;
      return -1;
    }
    c = (c << 6) | (byte(*i + k) & 0x3F);
  }
  *i += extra + 1;
  return c;
}

// Why text, a diagnostic line, would be unsafe on a terminal in the locale,
// or empty: a control character other than the final newline, and in UTF-8
// an invalid sequence or a C1 control.
std::string unsafe_for_terminal(const std::string &text, const locale_case &locale) {
  if (text.empty() || text.back() != '\n')
    return "does not end with a newline";
  const std::string line = text.substr(0, text.size() - 1);
  for (size_t i = 0; i < line.size();) {
    const size_t at = i;
    long c;
    if (locale.utf8) {
      c = next_utf8(line, &i);
      if (c < 0)
        return "invalid UTF-8 at byte " + std::to_string(at);
    } else {
      c = static_cast<unsigned char>(line[i++]);
    }
    if (c < 0x20 || c == 0x7F || (locale.utf8 && c >= 0x80 && c < 0xA0))
      return "control character " + std::to_string(c) + " at byte " + std::to_string(at);
  }
  return "";
}

const std::vector<std::string> hostile = {
    "\x1b[31mred\x1b[0m",    // colour
    "\x1b]0;owned\x07",      // sets the terminal's title
    "\x1b[2J\x1b[H",         // clears the screen
    "a\r\n\t\b\x7f\x01\x1f", // C0 and DEL
    "\xc2\x9b"
    "31m", // CSI as a C1 control in UTF-8
    "\x9b"
    "31m",           // CSI as a C1 byte
    "\xff\xfe\xc3(", // invalid sequences
    "x\xc3",         // cut off after a lead byte
    "x\xe2\x80",     // cut off within three bytes
    "\xa5\x1b\xa5",  // a BIG5 lead byte before ESC
    "\xe2\x80\xae"
    "evil", // right-to-left override, printable
};

// An operand of the longest size made of the hostile pieces above.
std::string long_operand(size_t size) {
  std::string text;
  while (text.size() < size)
    for (const std::string &piece : hostile)
      text += piece;
  text.resize(size);
  return text;
}

TEST(hostile_operands, invalid_adjustment_is_shown_escaped) {
  std::vector<std::string> operands = hostile;
  operands.push_back(long_operand(longest_argument));
  for (const locale_case &locale : locales) {
    for (size_t k = 0; k < operands.size(); ++k) {
      SCOPED_TRACE(std::string(locale.name) + ", operand " + std::to_string(k));
      const run_result result = run_program(in_locale(locale, {"-n", operands[k], vorl}));
      ASSERT_TRUE(result.exited) << describe(result).substr(0, 2000);
      EXPECT_EQ(result.status, 1);
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(result.err.rfind("vorl: invalid adjustment ", 0), 0u) << result.err.substr(0, 200);
      EXPECT_EQ(unsafe_for_terminal(result.err, locale), "");
    }
  }
}

// Thousands of arguments before the command, the last adjustment hostile.
TEST(hostile_operands, thousands_of_arguments) {
  std::vector<std::string> args;
  for (int i = 0; i < 5000; ++i) {
    args.push_back("-n");
    args.push_back(std::to_string(i % 40));
  }
  args.push_back("-n");
  args.push_back(hostile[0]);
  args.push_back(vorl);
  for (int i = 0; i < 5000; ++i)
    args.push_back("-" + std::to_string(i));
  const run_result result = run_program(in_locale(locales[0], args));
  ASSERT_TRUE(result.exited) << describe(result);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "vorl: invalid adjustment `\\033[31mred\\033[0m'\n");
}

// The name of a command that cannot be run is shown as typed, by design: it
// is the name the user gave, in the form "name: system error".
TEST(hostile_operands, command_name_of_an_exec_failure_is_shown_as_typed) {
  const run_result result = run_program(in_locale(locales[0], {hostile[0]}));
  ASSERT_TRUE(result.exited) << describe(result);
  EXPECT_EQ(result.status, 127);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "vorl: " + hostile[0] + ": No such file or directory\n");
}

// The processor time of the child that request runs, in seconds: the least
// of three runs, to keep other work on the machine out of it.
double cpu_seconds(const run_request &request) {
  double least = 1e9;
  for (int i = 0; i < 3; ++i) {
    rusage before, after;
    getrusage(RUSAGE_CHILDREN, &before);
    const run_result result = run_program(request);
    getrusage(RUSAGE_CHILDREN, &after);
    EXPECT_TRUE(result.exited);
    const auto seconds = [](const rusage &u) {
      return u.ru_utime.tv_sec + u.ru_stime.tv_sec +
             (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    };
    least = std::min(least, seconds(after) - seconds(before));
  }
  return least;
}

// Doubling the input must not much more than double the time: a cost that
// grows with the square of it takes four times as long. The allowance
// covers start-up and the noise of short runs.
void expect_linear(double half, double whole) {
  EXPECT_LE(whole, 2.5 * half + 0.015) << "half: " << half << " s, whole: " << whole << " s";
}

TEST(hostile_operands, cost_grows_linearly_with_the_operand) {
  for (const locale_case &locale : locales) {
    SCOPED_TRACE(locale.name);
    const double half =
        cpu_seconds(in_locale(locale, {"-n", long_operand(longest_argument / 2), vorl}));
    const double whole =
        cpu_seconds(in_locale(locale, {"-n", long_operand(longest_argument), vorl}));
    expect_linear(half, whole);
  }
}

TEST(hostile_operands, cost_grows_linearly_with_the_arguments) {
  const auto arguments = [](int pairs) {
    std::vector<std::string> args;
    for (int i = 0; i < pairs; ++i) {
      args.push_back("-n");
      args.push_back("1");
    }
    args.push_back("-n");
    args.push_back("x");
    return args;
  };
  expect_linear(cpu_seconds(in_locale(locales[0], arguments(4000))),
                cpu_seconds(in_locale(locales[0], arguments(8000))));
}

} // namespace
