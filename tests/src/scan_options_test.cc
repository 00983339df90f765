// The scan of the options, called directly with a table of argument
// vectors: what it found, where it stopped, and that it left the vector as
// it was.

#include "scan_options.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

// Checks scan_options row by row: each row pairs the arguments after the program name with the
// outcome, index and adjustment text expected. The table test builds a writable, null-terminated
// argv from a row, scans it once and compares the three results. It then compares strings and
// pointers with copies taken before the call, so a scan that permutes or edits its input fails. A
// separate test covers an argument count of zero.
struct scan_row {
  std::vector<std::string> args; // after argv[0]
  scan_outcome outcome;
  // Counts from argv[0]. On success it is where the command starts, or argc when none follows:
  // "-n5" alone gives 2. On an error it is the offending option: "-n 3 -q make" gives 3.
  int index;
  const char *adjustment_text; // null for none
};

static const char *outcome_name(scan_outcome outcome) {
  switch (outcome) {
  case scan_outcome::command:
    return "command";
  case scan_outcome::unknown_option:
    return "unknown_option";
  case scan_outcome::missing_argument:
    return "missing_argument";
  }
  return "?";
}

TEST(scan_options, table_of_argument_vectors) {
  using enum scan_outcome;
  // Only the first dash is dropped from a numeric option, so "--7" yields "-7". The last
  // adjustment wins, and options after the command are left alone.
  const scan_row rows[] = {
      {{}, command, 1, nullptr},
      {{"make"}, command, 1, nullptr},
      {{"-7", "make"}, command, 2, "7"},
      {{"--7", "make"}, command, 2, "-7"},
      {{"-+7", "make"}, command, 2, "+7"},
      {{"-n", "5", "make", "-n", "3"}, command, 3, "5"},
      {{"-n5"}, command, 2, "5"},
      {{"-n", "-7", "make"}, command, 3, "-7"},
      {{"--adjustment=7", "make"}, command, 2, "7"},
      {{"--adjustment", "7", "make"}, command, 3, "7"},
      {{"--adj=", "make"}, command, 2, ""},
      {{"--a", "7", "make"}, command, 3, "7"},
      {{"-n", "x", "-n", "7", "make"}, command, 5, "7"},
      {{"-5", "-n", "3"}, command, 4, "3"},
      {{"--", "-5"}, command, 2, nullptr},
      {{"-n", "3", "--"}, command, 4, "3"},
      {{"-", "a"}, command, 1, nullptr},
      {{"make", "-x"}, command, 1, nullptr},
      {{"-x", "make"}, unknown_option, 1, nullptr},
      {{"-n", "3", "-q", "make"}, unknown_option, 3, "3"},
      {{"--bogus=5", "make"}, unknown_option, 1, nullptr},
      {{"--help", "make"}, unknown_option, 1, nullptr},
      {{"-7", "--=5", "make"}, unknown_option, 2, "7"},
      {{"--="}, unknown_option, 1, nullptr},
      {{"-+"}, unknown_option, 1, nullptr},
      {{"-:"}, unknown_option, 1, nullptr},
      {{"-n"}, missing_argument, 1, nullptr},
      {{"-4", "--adjustment"}, missing_argument, 2, "4"},
      {{"--a"}, missing_argument, 1, nullptr},
  };
  for (const scan_row &r : rows) {
    SCOPED_TRACE(testing::PrintToString(r.args));
    std::vector<std::string> strings = {"vorl"};
    strings.insert(strings.end(), r.args.begin(), r.args.end());
    const std::vector<std::string> before = strings;
    std::vector<char *> argv;
    // The pointers refer to the strings' own buffers, so strings must not grow from here on.
    for (std::string &s : strings)
      argv.push_back(s.data());
    const std::vector<char *> pointers_before = argv;
    argv.push_back(nullptr);

    const option_scan scan = scan_options(static_cast<int>(strings.size()), argv.data());
    EXPECT_STREQ(outcome_name(scan.outcome), outcome_name(r.outcome));
    EXPECT_EQ(scan.index, r.index);
    if (r.adjustment_text) {
      ASSERT_NE(scan.adjustment_text, nullptr);
      EXPECT_STREQ(scan.adjustment_text, r.adjustment_text);
      // The text points into the vector, not at a copy.
      bool inside = false;
      // The end is included because the empty text of "--adj=" points at the terminator, offset 6.
      for (const std::string &s : strings)
        inside |= scan.adjustment_text >= s.data() && scan.adjustment_text <= s.data() + s.size();
      EXPECT_TRUE(inside);
    } else {
      EXPECT_EQ(scan.adjustment_text, nullptr);
    }
    EXPECT_EQ(strings, before);
    // Drops the terminating null, which pointers_before was copied without.
    argv.pop_back();
    EXPECT_EQ(argv, pointers_before);
  }
}

// The vector with no elements at all: nothing is read past its end.
TEST(scan_options, empty_vector) {
  char *argv[] = {nullptr};
  const option_scan scan = scan_options(0, argv);
  EXPECT_EQ(scan.outcome, scan_outcome::command);
  // The index is 1 even here, beyond the argument count.
  EXPECT_EQ(scan.index, 1);
  EXPECT_EQ(scan.adjustment_text, nullptr);
}
