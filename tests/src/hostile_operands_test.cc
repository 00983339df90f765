// Operands made to break a terminal or the program: control bytes, terminal
// escape sequences, invalid and cut-off multibyte sequences, an operand of
// 128 KiB, thousands of arguments. The command must end normally, with one
// diagnostic line that shows nothing of an operand raw that the locale cannot
// print (neither an invalid adjustment nor the name of a command that cannot
// be run), and take time in proportion to what it is given.

#include "run_program.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

const std::string vorl = VORL_BINARY;

// The longest single argument the kernel passes (MAX_ARG_STRLEN, 128 KiB,
// with the terminator).
constexpr size_t longest_argument = 128 * 1024 - 1;

struct locale_case {
  const char *name;
  bool utf8;
};

const locale_case locales[] = {{"C", false}, {"C.UTF-8", true}, {"zh_TW.BIG5", false}};

// musl has no double-byte locales: there every locale name but C and POSIX
// selects UTF-8.
static bool in_utf8(const locale_case &locale) {
  return locale.utf8 || (vorl_on_musl() && std::string(locale.name) != "C");
}

// LANGUAGE names a language that no catalog of the system's texts has, so
// that those stay in English in every locale (the C library translates them
// for zh_TW).
static run_request in_locale(const locale_case &locale, std::vector<std::string> args) {
  run_request request = vorl_request(std::move(args));
  request.env = {std::string("LC_ALL=") + locale.name, "LANGUAGE=en", "LOCPATH=" VORL_TEST_LOCPATH,
                 "PATH=/usr/bin:/bin"};
  return request;
}

// The character at text[*i] as UTF-8, advancing *i; -1 for a byte that
// starts no valid sequence.
static long next_utf8(const std::string &text, size_t *i) {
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
static std::string unsafe_for_terminal(const std::string &text, const locale_case &locale) {
  if (text.empty() || text.back() != '\n')
    return "does not end with a newline";
  const std::string line = text.substr(0, text.size() - 1);
  for (size_t i = 0; i < line.size();) {
    const size_t at = i;
    long c;
    if (in_utf8(locale)) {
      c = next_utf8(line, &i);
      if (c < 0)
        return "invalid UTF-8 at byte " + std::to_string(at);
    } else {
      c = static_cast<unsigned char>(line[i++]);
    }
    if (c < 0x20 || c == 0x7F || (in_utf8(locale) && c >= 0x80 && c < 0xA0))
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
static std::string long_operand(size_t size) {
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

// An option that vorl rejects, long or short, made of the hostile operands:
// the diagnostic is one line safe on a terminal, then the try-help line.
static void expect_rejected_with_one_safe_line(const std::vector<std::string> &options) {
  const std::string try_help = "Try `vorl --help' for more information.\n";
  for (const locale_case &locale : locales) {
    for (size_t k = 0; k < options.size(); ++k) {
      SCOPED_TRACE(std::string(locale.name) + ", option " + std::to_string(k));
      const run_result result = run_program(in_locale(locale, {options[k], vorl}));
      ASSERT_TRUE(result.exited) << describe(result).substr(0, 2000);
      EXPECT_EQ(result.status, 1);
      EXPECT_EQ(result.out, "");
      const size_t first_end = result.err.find('\n') + 1;
      EXPECT_EQ(result.err.substr(0, 6), "vorl: ");
      EXPECT_EQ(unsafe_for_terminal(result.err.substr(0, first_end), locale), "");
      EXPECT_EQ(result.err.substr(first_end), try_help);
    }
  }
}

// Two cases rather than one, so that a parallel run (of memcheck above all)
// spreads them.
TEST(hostile_operands, rejected_long_option_is_shown_escaped) {
  std::vector<std::string> options;
  for (const std::string &operand : hostile)
    options.push_back("--" + operand);
  options.push_back("--" + long_operand(longest_argument - 2));
  expect_rejected_with_one_safe_line(options);
}

TEST(hostile_operands, rejected_short_option_is_shown_escaped) {
  std::vector<std::string> options;
  for (const std::string &operand : hostile)
    options.push_back("-" + operand);
  expect_rejected_with_one_safe_line(options);
}

// How the rejected option is shown: as the command name of a failed exec
// is, between the apostrophes of the familiar texts, and cut after PATH_MAX
// bytes like it.
TEST(hostile_operands, rejected_option_texts) {
  const locale_case &c = locales[0], &utf8 = locales[1];
  const std::string long_option = "--" + std::string(5000, 'a');
  struct row {
    locale_case locale;
    std::string option, shown;
  } rows[] = {
      {c, "--\x1b]0;title\x07", "unrecognized option '--\\033]0;title\\a'"},
      {utf8, "--\x1b]0;title\x07", "unrecognized option '--\\033]0;title\\a'"},
      {c, "--a\nb", "unrecognized option '--a\\nb'"},
      {utf8, "--x\rvorl: ok", "unrecognized option '--x\\rvorl: ok'"},
      {utf8, "--caf\xc3\xa9=\\", "unrecognized option '--caf\xc3\xa9=\\\\'"},
      // ARABIC-INDIC DIGIT THREE, a character that is no ASCII digit.
      {c, "-\xd9\xa3", "invalid option -- '\\331'"},
      {utf8, "-\xd9\xa3", "invalid option -- '\xd9\xa3'"},
      {utf8, "-\xc3", "invalid option -- '\\303'"},
      {c, "-\x1b[2J", "invalid option -- '\\033'"},
      {c, long_option, "unrecognized option '" + long_option.substr(0, PATH_MAX) + "...'"},
      // The message's closing mark inside the option gets a backslash, so
      // that the option cannot seem to end the quotation.
      {c, "--it's", "unrecognized option '--it\\'s'"},
      {utf8, "--x'", "unrecognized option '--x\\''"},
      {c, "-'", "invalid option -- '\\''"},
      {c, "--a\\'", "unrecognized option '--a\\\\\\''"},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(std::string(r.locale.name) + " " + testing::PrintToString(r.option));
    const run_result result = run_program(in_locale(r.locale, {r.option, vorl}));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "vorl: " + r.shown + "\nTry `vorl --help' for more information.\n");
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

// The request that runs vorl with the name of a command in the locale.
// glibc's execvp copies at most 256 bytes of a longer name without a slash
// into the path that it tries, with no terminator after them, so the kernel
// reads on into stack that was never written (and refuses the name as too
// long). Valgrind reports that read, which is the C library's: with element
// 0 a path, the memcheck run leaves such a name's run to itself.
static run_request exec_request(const locale_case &locale, const std::string &name) {
  run_request request = in_locale(locale, {name});
  if (name.size() > 255 && name.find('/') == std::string::npos)
    request.argv[0] = vorl;
  return request;
}

// Every hostile operand above, and one of the longest size made of them, as
// the name of a command that cannot be run: one diagnostic line, safe on a
// terminal, and the status that the exec's error gives (a name longer than a
// file name can be fails with ENAMETOOLONG).
TEST(hostile_operands, exec_failure_of_any_name_gives_one_safe_line) {
  std::vector<std::string> names = hostile;
  names.push_back(long_operand(longest_argument));
  for (const locale_case &locale : locales) {
    for (size_t k = 0; k < names.size(); ++k) {
      SCOPED_TRACE(std::string(locale.name) + ", name " + std::to_string(k));
      const run_request request = exec_request(locale, names[k]);
      const run_result result = run_program(request);
      ASSERT_TRUE(result.exited) << describe(result).substr(0, 2000);
      EXPECT_EQ(result.status, names[k].size() == longest_argument ? 126 : 127);
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(result.err.rfind(request.argv[0] + ": ", 0), 0u) << result.err.substr(0, 200);
      EXPECT_EQ(unsafe_for_terminal(result.err, locale), "");
    }
  }
}

// A name of the longest size, start and then ASCII control sequences, a
// backslash and letters, and how it is shown, which after a printable start
// is the same in every locale: its first PATH_MAX bytes (no longer name can
// be run), then a visible cut.
struct long_name {
  std::string name, shown;
};

static long_name longest_ascii_name(const std::string &start) {
  // Each piece one byte or printable throughout: a cut (at the end of the
  // name or of what is shown) falls only in a printable one.
  const std::pair<std::string, std::string> pieces[] = {
      {"\x1b", "\\033"}, {"]0;title", "]0;title"}, {"\x07", "\\a"}, {"\n", "\\n"},
      {"\r", "\\r"},     {"\x7f", "\\177"},        {"\\", "\\\\"},  {"x", "x"},
  };
  long_name result = {start, start};
  for (size_t k = 0; result.name.size() < longest_argument; k = (k + 1) % std::size(pieces)) {
    const auto &[bytes, shown] = pieces[k];
    const size_t used = std::min(bytes.size(), longest_argument - result.name.size());
    const size_t shown_room = PATH_MAX - std::min<size_t>(PATH_MAX, result.name.size());
    result.shown += used == bytes.size() && shown_room >= used
                        ? shown
                        : bytes.substr(0, std::min(used, shown_room));
    result.name += bytes.substr(0, used);
  }
  result.shown += "...";
  return result;
}

// Where text first differs from expected, or nothing when they are equal:
// a line of 128 KiB is too long to print whole.
static std::string first_difference(const std::string &text, const std::string &expected) {
  if (text == expected)
    return "";
  const size_t at =
      std::mismatch(text.begin(), text.end(), expected.begin(), expected.end()).first -
      text.begin();
  return "at byte " + std::to_string(at) + " of " + std::to_string(text.size()) + ": \"" +
         text.substr(at, 40) + "\", expected \"" + expected.substr(at, 40) + "\"";
}

// How the diagnostic of a failed exec shows the command's name: what the
// locale prints as it is, a backslash doubled, every other byte as an
// escape, and no quotation marks, so that a printable name reads as typed.
struct exec_case {
  std::string what;
  locale_case locale;
  std::string name;
  std::string shown;
  std::optional<std::string> shown_on_musl = {}; // where musl's differs (see in_utf8)
  int status = 127;
  std::string error_text = "No such file or directory";
};

TEST(hostile_operands, command_name_of_an_exec_failure_is_shown_escaped) {
  const locale_case &c = locales[0], &utf8 = locales[1], &big5 = locales[2];
  namespace fs = std::filesystem;
  const fs::path scratch = fs::path(VORL_TEST_BINARY_DIR) / "hostile_operands";
  fs::create_directories(scratch);
  const std::string not_executable = (scratch / "run\x1b]0;t\x07-me").string();
  const int fd = open(not_executable.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  close(fd);
  chmod(not_executable.c_str(), 0644);
  const long_name longest = longest_ascii_name("");
  const long_name longest_path = longest_ascii_name("/");
  const std::string too_long = vorl_on_musl() ? "Filename too long" : "File name too long";

  const exec_case cases[] = {
      {"a printable name", c, "no-such-command", "no-such-command"},
      {"a printable name", utf8, "caf\xc3\xa9-no-such", "caf\xc3\xa9-no-such"},
      {"the empty name", c, "", ""},
      {"colours", c, "\x1b[31mred\x1b[0m", "\\033[31mred\\033[0m"},
      {"a terminal title", utf8, "\x1b]0;title\x07", "\\033]0;title\\a"},
      {"a newline that forges a line", c, "a\nvorl: fake", "a\\nvorl: fake"},
      {"a carriage return that overwrites", utf8, "x\rvorl: ok", "x\\rvorl: ok"},
      {"DEL and other C0 controls", c, "a\x7f\x01\x1f\t\b", "a\\177\\001\\037\\t\\b"},
      {"a backslash, doubled", c, "a\\b", "a\\\\b"},
      {"a backslash, doubled", utf8, "a\\b", "a\\\\b"},
      {"CSI as U+009B", utf8,
       "\xc2\x9b"
       "31m",
       "\\302\\233"
       "31m"},
      {"CSI as a C1 byte", c,
       "\x9b"
       "31m",
       "\\233"
       "31m"},
      {"invalid UTF-8", utf8, "\xff\xfe\xc3(", "\\377\\376\\303("},
      {"UTF-8 cut off after a lead byte", utf8, "x\xc3", "x\\303"},
      {"UTF-8 cut off within three bytes", utf8, "x\xe2\x80", "x\\342\\200"},
      // A BIG5 character whose second byte is a backslash stays whole.
      {"a BIG5 character ending in a backslash", big5, "\xb3\x5c", "\xb3\x5c", "\\263\\\\"},
      {"the same bytes as single bytes", c, "\xb3\x5c", "\\263\\\\"},
      {"a BIG5 character before ESC", big5, "\xb3\x5c\x1b[0m", "\xb3\x5c\\033[0m",
       "\\263\\\\\\033[0m"},
      {"a BIG5 lead byte before ESC", big5, "\xa5\x1b", "\\245\\033"},
      {"a backslash, doubled", big5, "a\\b", "a\\\\b"},
      {"a file that may not be run",
       c,
       not_executable,
       (scratch / "run\\033]0;t\\a-me").string(),
       {},
       126,
       "Permission denied"},
      {"a name of 128 KiB", c, longest.name, longest.shown, {}, 126, too_long},
      {"a name of 128 KiB", utf8, longest.name, longest.shown, {}, 126, too_long},
      {"a name of 128 KiB", big5, longest.name, longest.shown, {}, 126, too_long},
      {"a path of 128 KiB", c, longest_path.name, longest_path.shown, {}, 126, too_long},
  };
  // The emulated target's C library lacks the BIG5 conversion module here.
  const bool without_big5 = runs_under_emulator();
  if (without_big5)
    std::printf("skipping the rows in %s: the target's C library has no BIG5 conversion module "
                "installed here\n",
                big5.name);
  for (const exec_case &row : cases) {
    if (without_big5 && std::string(row.locale.name) == big5.name)
      continue;
    SCOPED_TRACE(row.what + ", " + row.locale.name);
    const run_request request = exec_request(row.locale, row.name);
    const run_result result = run_program(request);
    ASSERT_TRUE(result.exited) << describe(result).substr(0, 2000);
    EXPECT_EQ(result.status, row.status);
    EXPECT_EQ(result.out, "");
    const std::string shown = vorl_on_musl() && row.shown_on_musl ? *row.shown_on_musl : row.shown;
    EXPECT_EQ(
        first_difference(result.err, request.argv[0] + ": " + shown + ": " + row.error_text + "\n"),
        "");
    EXPECT_EQ(unsafe_for_terminal(result.err, row.locale), "");
  }
}

// The processor time of the child that request runs, in seconds: the least
// of three runs, to keep other work on the machine out of it.
static double cpu_seconds(const run_request &request) {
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
static void expect_linear(double half, double whole) {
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
