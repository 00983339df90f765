// The version banner: the command's own banner as golden text, the
// "Written by" line for every count of names, the form without a command
// name, the abort on an empty list, and a catalog that translates the sign.

#include "config.h"
#include "run_in_child.h"
#include "run_program.h"
#include "test_catalog.h"
#include "version_banner.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

const std::string paragraph = "\n"
                              "This is free software under the MIT License: you may use, copy,\n"
                              "modify and redistribute it, provided that the copyright notice and\n"
                              "this permission notice are kept.  There is NO WARRANTY, to the\n"
                              "extent permitted by law.\n"
                              "\n";

static std::string notice(const std::string &sign) {
  return "Copyright " + sign + " " + VORL_COPYRIGHT_YEAR + " " + VORL_COPYRIGHT_HOLDER;
}

// The banner of "cmd (Pkg) 2.0" up to the authors line.
const std::string head = "cmd (Pkg) 2.0\n" + notice("(C)") + paragraph;

TEST(version_banner, golden_text_of_the_command) {
  run_result result = run_program(vorl_request({"--version"}));
  EXPECT_EQ(result.status, 0) << describe(result);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, std::string("vorl (Zel galdrun) ") + VORL_PACKAGE_VERSION + "\n" +
                            notice("(C)") + paragraph + "Written by " + VORL_AUTHOR + ".\n");
}

// The banner written to a memory stream.
template <typename... Names> static std::string banner(const char *command_name, Names... names) {
  char *text = nullptr;
  size_t size = 0;
  FILE *stream = open_memstream(&text, &size);
  version_banner(stream, command_name, "Pkg", "2.0", names..., static_cast<const char *>(nullptr));
  fclose(stream);
  std::string result(text, size);
  free(text);
  return result;
}

TEST(version_banner, authors_line_for_each_count) {
  const char *a = "Ann", *b = "Bo", *c = "Cy", *d = "Di", *e = "Ed", *f = "Flo", *g = "Gus",
             *h = "Hal", *i = "Ida", *j = "Jo", *k = "Kim";
  struct row {
    int count;
    std::string banner;
    const char *line;
  };
  const row rows[] = {
      {1, banner("cmd", a), "Written by Ann.\n"},
      {2, banner("cmd", a, b), "Written by Ann and Bo.\n"},
      {3, banner("cmd", a, b, c), "Written by Ann, Bo, and Cy.\n"},
      {4, banner("cmd", a, b, c, d), "Written by Ann, Bo, Cy,\nand Di.\n"},
      {5, banner("cmd", a, b, c, d, e), "Written by Ann, Bo, Cy,\nDi, and Ed.\n"},
      {6, banner("cmd", a, b, c, d, e, f), "Written by Ann, Bo, Cy,\nDi, Ed, and Flo.\n"},
      {7, banner("cmd", a, b, c, d, e, f, g), "Written by Ann, Bo, Cy,\nDi, Ed, Flo, and Gus.\n"},
      {8, banner("cmd", a, b, c, d, e, f, g, h),
       "Written by Ann, Bo, Cy,\nDi, Ed, Flo, Gus,\nand Hal.\n"},
      {9, banner("cmd", a, b, c, d, e, f, g, h, i),
       "Written by Ann, Bo, Cy,\nDi, Ed, Flo, Gus,\nHal, and Ida.\n"},
      {10, banner("cmd", a, b, c, d, e, f, g, h, i, j),
       "Written by Ann, Bo, Cy,\nDi, Ed, Flo, Gus,\nHal, Ida, and others.\n"},
      {11, banner("cmd", a, b, c, d, e, f, g, h, i, j, k),
       "Written by Ann, Bo, Cy,\nDi, Ed, Flo, Gus,\nHal, Ida, and others.\n"},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(std::to_string(r.count) + " names");
    EXPECT_EQ(r.banner, head + r.line);
  }
}

TEST(version_banner, without_a_command_name) {
  EXPECT_EQ(banner(nullptr, "Ann"), "Pkg 2.0\n" + notice("(C)") + paragraph + "Written by Ann.\n");
}

// Everything but the authors line is written before the abort; the stream
// is unbuffered so that what was written survives it.
TEST(version_banner_DeathTest, no_names_aborts_after_the_rest) {
  run_result result = run_in_child([] {
    setvbuf(stdout, nullptr, _IONBF, 0);
    version_banner(stdout, "cmd", "Pkg", "2.0", static_cast<const char *>(nullptr));
  });
  EXPECT_FALSE(result.exited) << describe(result);
  EXPECT_EQ(result.signal, SIGABRT);
  EXPECT_EQ(result.out, head);
}

// The catalog translates the sign, the paragraph and the one-name format;
// it also translates the first-line format, the rights notice format and the
// names, none of which the banner may look up.
TEST(version_banner, catalog_translates_the_sign) {
  run_result result = run_in_child([] {
    use_test_catalog();
    version_banner(stdout, "cmd", "Pkg", "2.0", "Ann", static_cast<const char *>(nullptr));
    version_banner(stdout, nullptr, "Pkg", "2.0", "Ann", static_cast<const char *>(nullptr));
  });
  // The paragraph is written as it stands: its "%%" is no format.
  const std::string rest =
      notice("(K)") + "\nTranslated terms, 100%% free.\n\nGeschrieben von Ann.\n";
  EXPECT_EQ(result.status, child_body_returned) << describe(result);
  EXPECT_EQ(result.out, "cmd (Pkg) 2.0\n" + rest + "Pkg 2.0\n" + rest);
}
