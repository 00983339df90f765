#include "usage.h"

#include "config.h"
#include "report_error.h"
#include "translate.h"

#include <stdio.h>
#include <stdlib.h>

const char *invocation_name = VORL_PROGRAM_NAME;

// The range of vorlness that the help states.
constexpr int vorlness_most_favorable = -20;
constexpr int vorlness_least_favorable = 19;

void show_usage(int status) {
  if (status != 0) {
    // TRANSLATORS: %s is the program name as invoked.  The grave accent and the
    // apostrophe quote "%s --help"; use your language's quotation marks.
    report_line(translate("Try `%s --help' for more information.\n"), invocation_name);
    exit(status);
  }

  // TRANSLATORS: %s is the program name as invoked.  OPTION, COMMAND and ARG
  // may be translated, as long as the description below uses the same words.
  printf(translate("Usage: %s [OPTION] [COMMAND [ARG]...]\n"), invocation_name);
  // TRANSLATORS: the two %d are the most and the least favorable vorlness, in
  // this order.  Keep "-n, --adjustment=N" as it is and the description in
  // its column.
  printf(translate("Run COMMAND with an adjusted vorlness, which affects process scheduling.\n"
                   "With no COMMAND, print the current vorlness.  Vorlnesses range from\n"
                   "%d (most favorable scheduling) to %d (least favorable).\n"
                   "\n"
                   "  -n, --adjustment=N   add integer N to the vorlness (default 10)\n"),
         vorlness_most_favorable, vorlness_least_favorable);
  // TRANSLATORS: printed as it stands, not a format.  Keep the option name and
  // the description's column.
  fputs_unlocked(translate("      --help     display this help and exit\n"), stdout);
  // TRANSLATORS: printed as it stands, not a format.  Keep the option name and
  // the description's column.
  fputs_unlocked(translate("      --version  output version information and exit\n"), stdout);
  // TRANSLATORS: %s is the name of the command, "vorl".
  printf(translate("\n"
                   "NOTE: your shell may have its own version of %s, which usually supersedes\n"
                   "the version described here.  Please refer to your shell's documentation\n"
                   "for details about the options it supports.\n"),
         VORL_PROGRAM_NAME);
  // TRANSLATORS: %s is the e-mail address for reporting bugs.
  printf(translate("\nReport bugs to <%s>.\n"), VORL_BUG_ADDRESS);
  exit(0);
}
