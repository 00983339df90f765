// The command in a real UTF-8 locale, with the catalogs compiled into the
// build tree: each language's help, diagnostics, quotation marks and banner,
// and the fall-back to English where no catalog applies.

#include "config.h"
#include "run_program.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

run_request localetest_request(const std::string &locale, const std::string &language,
                               std::vector<std::string> args) {
  run_request request;
  request.program = VORL_LOCALETEST_BINARY;
  request.argv.push_back("vorl");
  for (auto &a : args)
    request.argv.push_back(std::move(a));
  // The UTF-8 locale is the one compiled into the build tree.
  request.env = {"LC_ALL=" + locale, "LANGUAGE=" + language, "LOCPATH=" VORL_TEST_LOCPATH,
                 "PATH=/usr/bin:/bin"};
  return request;
}

// The texts one language shows, each as it reaches the terminal.
struct language_texts {
  const char *language;
  std::string usage_line;
  std::string range_sentence;
  std::string bug_line;
  std::string try_help;
  std::string invalid_adjustment; // for the adjustment 5x
  std::string missing_command;
  std::string copyright_sign;
  std::string written_by;
  std::string write_error;
};

const std::string bug_address = VORL_BUG_ADDRESS;
const std::string author = VORL_AUTHOR;

const language_texts german = {
    "de",
    "Aufruf: vorl [OPTION] [BEFEHL [ARGUMENT]...]\n",
    "Sie reicht von -20 (günstigste Zuteilung)\nbis 19 (ungünstigste).\n",
    "\nFehler bitte an <" + bug_address + "> melden.\n",
    "„vorl --help“ gibt weitere Informationen.\n",
    "vorl: ungültige Anpassung „5x“\n",
    "vorl: zu einer Anpassung muss ein Befehl angegeben werden\n",
    "Copyright © ",
    "Geschrieben von " + author + ".\n",
    "vorl: Schreibfehler: ",
};

const language_texts french = {
    "fr",
    "Utilisation\u00a0: vorl [OPTION] [COMMANDE [ARG]...]\n",
    "La vorlness va de -20 (ordonnancement le plus favorable)\nà 19 (le moins favorable).\n",
    "\nSignalez les anomalies à <" + bug_address + ">.\n",
    "Pour en savoir davantage, faites «\u00a0vorl --help\u00a0».\n",
    "vorl: ajustement «\u00a05x\u00a0» non valable\n",
    "vorl: une commande doit être indiquée avec un ajustement\n",
    "Copyright © ",
    "Écrit par " + author + ".\n",
    "vorl: erreur d'écriture: ",
};

const language_texts english = {
    "en",
    "Usage: vorl [OPTION] [COMMAND [ARG]...]\n",
    "Vorlnesses range from\n-20 (most favorable scheduling) to 19 (least favorable).\n",
    "\nReport bugs to <" + bug_address + ">.\n",
    "Try `vorl --help' for more information.\n",
    "vorl: invalid adjustment `5x'\n",
    "vorl: a command must be given with an adjustment\n",
    "Copyright (C) ",
    "Written by " + author + ".\n",
    "vorl: write error: ",
};

// Every text of one language, in a UTF-8 locale with LANGUAGE set.
void expect_language(const std::string &locale, const std::string &language,
                     const language_texts &texts) {
  SCOPED_TRACE("LC_ALL=" + locale + " LANGUAGE=" + language);

  run_result help = run_program(localetest_request(locale, language, {"--help"}));
  EXPECT_EQ(help.status, 0) << describe(help);
  EXPECT_EQ(help.out.substr(0, texts.usage_line.size()), texts.usage_line) << describe(help);
  EXPECT_NE(help.out.find(texts.range_sentence), std::string::npos) << describe(help);
  EXPECT_NE(help.out.find("  -n, --adjustment=N   "), std::string::npos) << describe(help);
  ASSERT_GE(help.out.size(), texts.bug_line.size());
  EXPECT_EQ(help.out.substr(help.out.size() - texts.bug_line.size()), texts.bug_line);
  EXPECT_EQ(help.err, "");

  // The parser's own diagnostic comes from the system's catalogs, which
  // this test does not choose; the try-help line that follows is ours.
  run_result usage_error = run_program(localetest_request(locale, language, {"-x", "true"}));
  EXPECT_EQ(usage_error.status, 1) << describe(usage_error);
  ASSERT_GE(usage_error.err.size(), texts.try_help.size()) << describe(usage_error);
  EXPECT_EQ(usage_error.err.substr(usage_error.err.size() - texts.try_help.size()), texts.try_help);

  run_result missing = run_program(localetest_request(locale, language, {"-n", "5"}));
  EXPECT_EQ(missing.status, 1) << describe(missing);
  EXPECT_EQ(missing.err, texts.missing_command + texts.try_help);

  run_result invalid = run_program(localetest_request(locale, language, {"-n", "5x", "true"}));
  EXPECT_EQ(invalid.status, 1) << describe(invalid);
  EXPECT_EQ(invalid.err, texts.invalid_adjustment);

  run_result banner = run_program(localetest_request(locale, language, {"--version"}));
  EXPECT_EQ(banner.status, 0) << describe(banner);
  EXPECT_NE(banner.out.find("\n" + texts.copyright_sign), std::string::npos) << describe(banner);
  ASSERT_GE(banner.out.size(), texts.written_by.size());
  EXPECT_EQ(banner.out.substr(banner.out.size() - texts.written_by.size()), texts.written_by);

  run_request lost = localetest_request(locale, language, {"--help"});
  lost.out = stream_setup::full;
  run_result lost_help = run_program(lost);
  EXPECT_EQ(lost_help.status, 1) << describe(lost_help);
  EXPECT_EQ(lost_help.err.substr(0, texts.write_error.size()), texts.write_error);
}

TEST(translation, german) {
  expect_language("C.UTF-8", "de", german);
}

TEST(translation, french) {
  expect_language("C.UTF-8", "fr", french);
}

// LANGUAGE is a list in order of preference; a language without a catalog
// is passed over, and with none left the English keys are shown.
TEST(translation, falls_back_along_language_list) {
  expect_language("C.UTF-8", "sv", english);
  expect_language("C.UTF-8", "sv:fr:de", french);
  expect_language("C.UTF-8", "de_AT:fr", german);
}

// The C locale ignores LANGUAGE.
TEST(translation, c_locale_shows_english) {
  expect_language("C", "de", english);
}

} // namespace
