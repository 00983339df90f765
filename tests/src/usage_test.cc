// The help text and the try-help line: golden text of the command's help as
// invoked through a path, and show_usage called in a forked child.

#include "config.h"
#include "run_in_child.h"
#include "run_program.h"
#include "test_catalog.h"
#include "usage.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

// Compares the whole help text and the whole try-help line with expected strings, so that a
// changed space or line break fails. Two tests run the built command through invoked_as, and two
// call show_usage inside run_in_child, where the name and catalog they set stay in the child. The
// constant starts after the "Usage:" line because that line holds the name of invocation, which is
// ./vorl in one test and prog in another.
const std::string help_after_usage_line =
    "Run COMMAND with an adjusted vorlness, which affects process scheduling.\n"
    "With no COMMAND, print the current vorlness.  Vorlnesses range from\n"
    "-20 (most favorable scheduling) to 19 (least favorable).\n"
    "\n"
    "  -n, --adjustment=N   add integer N to the vorlness (default 10)\n"
    "      --help     display this help and exit\n"
    "      --version  output version information and exit\n"
    "\n"
    "NOTE: your shell may have its own version of vorl, which usually supersedes\n"
    "the version described here.  Please refer to your shell's documentation\n"
    "for details about the options it supports.\n"
    "\n"
    "Report bugs to <" VORL_BUG_ADDRESS ">.\n";

// Only argv[0] is replaced, so args must not include a program name, and vorl_request must return
// a non-empty argv.
static run_request invoked_as(const std::string &name, std::vector<std::string> args) {
  run_request request = vorl_request(std::move(args));
  request.argv[0] = name;
  return request;
}

TEST(usage, golden_help_through_a_path) {
  run_result result = run_program(invoked_as("./vorl", {"--help"}));
  EXPECT_EQ(result.status, 0) << describe(result);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, "Usage: ./vorl [OPTION] [COMMAND [ARG]...]\n" + help_after_usage_line);
}

TEST(usage, try_help_line_on_usage_errors) {
  const std::string try_help = "Try `./vorl --help' for more information.\n";
  struct row {
    std::vector<std::string> args;
    std::string err_before_try_help;
  };
  // Messages quote the name exactly as given in argv[0], directory part included.
  const row rows[] = {
      {{"-n", "5"}, "./vorl: a command must be given with an adjustment\n"},
      {{"--bogus", "make"}, "./vorl: unrecognized option '--bogus'\n"},
      {{"--help", "make"}, "./vorl: unrecognized option '--help'\n"},
      {{"-n"}, "./vorl: option requires an argument -- 'n'\n"},
      // A later parser call, on a sub-vector, still names the program as invoked.
      {{"-n", "3", "-q", "make"}, "./vorl: invalid option -- 'q'\n"},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(testing::PrintToString(r.args));
    run_result result = run_program(invoked_as("./vorl", r.args));
    EXPECT_EQ(result.status, 1) << describe(result);
    EXPECT_EQ(result.out, "");
    // Guards the unsigned subtraction below, which would wrap on a shorter output. A failure here
    // ends the test, leaving later rows unrun.
    ASSERT_GE(result.err.size(), try_help.size());
    // For {"-n", "5"} the output has 93 bytes and the hint 42, so the first 51 are the message.
    const std::string before = result.err.substr(0, result.err.size() - try_help.size());
    EXPECT_EQ(result.err.substr(before.size()), try_help);
    EXPECT_EQ(before, r.err_before_try_help);
  }
}

TEST(show_usage_DeathTest, status_selects_the_form) {
  struct row {
    int status;
    bool help;
  };
  const row rows[] = {{0, true}, {1, false}, {2, false}, {-1, false}};
  for (const row &r : rows) {
    SCOPED_TRACE(r.status);
    run_result result = run_in_child([&] {
      invocation_name = "prog";
      show_usage(r.status);
    });
    EXPECT_TRUE(result.exited) << describe(result);
    // An exit status keeps only its low eight bits, so -1 arrives as 255.
    EXPECT_EQ(result.status, r.status & 0xff);
    if (r.help) {
      EXPECT_EQ(result.out, "Usage: prog [OPTION] [COMMAND [ARG]...]\n" + help_after_usage_line);
      EXPECT_EQ(result.err, "");
    } else {
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(result.err, "Try `prog --help' for more information.\n");
    }
  }
}

// Every piece is looked up on its own. The two option lines are printed as
// they stand, so their translations may hold '%'; the other pieces are
// formats, filled after the lookup with arguments that are not looked up.
TEST(show_usage_DeathTest, pieces_through_the_catalog) {
  run_result help = run_in_child([] {
    // Must come before show_usage, which does its lookups while printing.
    use_test_catalog();
    invocation_name = "prog";
    show_usage(0);
  });
  EXPECT_EQ(help.status, 0) << describe(help);
  // The note says vorl although the invocation name is prog: only the "Aufruf" line takes that
  // name. The literal %s and %d show that the option lines were not treated as formats.
  EXPECT_EQ(help.out, "Aufruf: prog [OPTION] [BEFEHL [ARG]...]\n"
                      "Beschreibung von -20 bis 19.\n"
                      "      --help     100% Hilfe %s\n"
                      "      --version  %d Version\n"
                      "\n"
                      "HINWEIS: vorl\n"
                      "\n"
                      "Fehler an <" VORL_BUG_ADDRESS ">.\n");
  EXPECT_EQ(help.err, "");

  // The first child's catalog and name ended with it, so both are set again.
  run_result hint = run_in_child([] {
    use_test_catalog();
    invocation_name = "prog";
    show_usage(1);
  });
  EXPECT_EQ(hint.status, 1) << describe(hint);
  EXPECT_EQ(hint.out, "");
  EXPECT_EQ(hint.err, "Hilfe: prog --help\n");
}
