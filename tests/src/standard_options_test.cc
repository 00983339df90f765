// The standard options, called in a forked child with a usage function that
// records its call: whether the call printed the help, printed the banner
// or returned, and in what state it left the parser and the argument vector.

#include "run_in_child.h"
#include "standard_options.h"
#include "version_banner.h"

#include <cstdio>
#include <cstdlib>
#include <getopt.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>

static void recording_usage(int status) {
  printf("usage(%d)\n", status);
  exit(status);
}

// What version_banner itself writes for the arguments passed below.
static std::string expected_banner() {
  char *text = nullptr;
  size_t size = 0;
  FILE *stream = open_memstream(&text, &size);
  version_banner(stream, "cmd", "Pkg", "2.0", "Ann", static_cast<const char *>(nullptr));
  fclose(stream);
  std::string result(text, size);
  free(text);
  return result;
}

enum class outcome { help, banner, returned };

// Runs the call with opterr set to opterr_before; when it returns, the child
// reports the parser's state and whether argv is as it was.
static run_result call_in_child(const std::vector<std::string> &args, int opterr_before) {
  return run_in_child([&] {
    std::vector<std::string> strings = {"cmd"};
    strings.insert(strings.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &s : strings)
      argv.push_back(s.data());
    argv.push_back(nullptr);
    const std::vector<char *> before = argv;

    opterr = opterr_before;
    handle_standard_options(static_cast<int>(strings.size()), argv.data(), "cmd", "Pkg", "2.0",
                            recording_usage, "Ann", static_cast<const char *>(nullptr));

    bool unchanged = argv == before;
    for (size_t i = 0; unchanged && i + 1 < argv.size(); ++i)
      unchanged = strings[i] == argv[i];
    printf("returned opterr=%d optind=%d argv %s\n", opterr, optind,
           unchanged ? "unchanged" : "changed");
  });
}

TEST(handle_standard_options_DeathTest, acts_only_on_a_single_standard_option) {
  struct row {
    std::vector<std::string> args;
    outcome expected;
  };
  const row rows[] = {
      {{"--help"}, outcome::help},
      {{"--hel"}, outcome::help},
      {{"--he"}, outcome::help},
      {{"--h"}, outcome::help},
      {{"--version"}, outcome::banner},
      {{"--ver"}, outcome::banner},
      {{"--v"}, outcome::banner},
      {{}, outcome::returned},
      {{"-h"}, outcome::returned},
      {{"-v"}, outcome::returned},
      {{"--help=x"}, outcome::returned},
      {{"--hel=x"}, outcome::returned},
      {{"--version=1"}, outcome::returned},
      {{"--helper"}, outcome::returned},
      {{"--"}, outcome::returned},
      {{"-"}, outcome::returned},
      {{"make"}, outcome::returned},
      {{"--help", "x"}, outcome::returned},
      {{"--version", "--help"}, outcome::returned},
      {{"x", "--help"}, outcome::returned},
  };
  const std::string banner = expected_banner();
  for (const row &r : rows) {
    for (int opterr_before : {1, 5}) {
      SCOPED_TRACE(testing::PrintToString(r.args) + " with opterr " +
                   std::to_string(opterr_before));
      run_result result = call_in_child(r.args, opterr_before);
      EXPECT_TRUE(result.exited) << describe(result);
      // The parser's diagnostics are off for the call.
      EXPECT_EQ(result.err, "");
      switch (r.expected) {
      case outcome::help:
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, "usage(0)\n");
        break;
      case outcome::banner:
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, banner);
        break;
      case outcome::returned:
        EXPECT_EQ(result.status, child_body_returned);
        EXPECT_EQ(result.out, "returned opterr=" + std::to_string(opterr_before) +
                                  " optind=0 argv unchanged\n");
        break;
      }
    }
  }
}
