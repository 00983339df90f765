// vorl: run a command at an adjusted vorlness, or print the current one.

#include "close_stdout.h"
#include "config.h"
#include "quote.h"
#include "report_error.h"
#include "scan_options.h"
#include "standard_options.h"
#include "translate.h"
#include "usage.h"
#include "xstrtol.h"

#include <errno.h>
#include <limits.h>
#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <unistd.h>
#include <wchar.h>

constexpr long adjustment_default = 10;
constexpr long adjustment_floor = -39;
constexpr long adjustment_ceiling = 39;

// POSIX: 127 if the command could not be found, 126 if it was found but
// could not be invoked.
constexpr int exit_cannot_invoke = 126;
constexpr int exit_enoent = 127;

// A diagnostic shows at most this much of a text that the caller gave: a
// longer name is one that no system can run (it gets ENAMETOOLONG).
constexpr size_t shown_text_max = PATH_MAX;
constexpr char shown_text_cut[] = "...";
// Room for the escaped form of shown_text_max bytes, each at most four and a
// backslash before a closing mark, and the cut.
static char shown[5 * shown_text_max + sizeof shown_text_cut];

// Bytes of a message's text, not terminated.
struct mark {
  const char *text;
  size_t size;
};

// The current vorlness; -1 is a valid value, so only errno tells failure.
static int current_vorlness() {
  errno = 0;
  const int vorlness = getpriority(PRIO_PROCESS, 0);
  const int error_number = errno;
  if (vorlness == -1 && error_number != 0)
    report_error(EXIT_FAILURE, error_number, "%s", translate("cannot get vorlness"));
  return vorlness;
}

// The bytes of the character at text (of size bytes) in the locale, at
// least one: a byte that starts no character, or only a cut-off one, alone.
static size_t character_size(const char *text, size_t size) {
  mbstate_t state;
  memset(&state, 0, sizeof state);
  const size_t n = mbrtowc(nullptr, text, size, &state);
  return n == 0 || n > size ? 1 : n;
}

// The closing mark that a message puts after its %s: what follows up to a
// blank, another conversion or the end ("'" in English, a no-break space
// and "»" in French).
static mark closing_mark_of(const char *format) {
  const char *at = format;
  while (*at != '\0' && !(at[0] == '%' && at[1] == 's'))
    at += at[0] == '%' && at[1] == '%' ? 2 : 1;
  if (*at == '\0')
    return {"", 0};
  at += 2;
  size_t size = 0;
  while (at[size] != '\0' && at[size] != ' ' && at[size] != '%')
    ++size;
  return {at, size};
}

// The size bytes of text escaped into shown, with a backslash before each
// character that starts closing (the mark that the message puts after the
// text: so the text cannot seem to close the quotation, as the locale's
// quoting style escapes its own mark), and cut (the cut shown) after
// shown_text_max bytes. Rendered in a static buffer, with no heap and
// little stack, so that a diagnostic needs no memory that may not be there.
static const char *escaped(const char *text, size_t size, mark closing) {
  const bool cut = size > shown_text_max;
  if (cut)
    size = shown_text_max;
  const quote_options options = {style_escape, {}};
  size_t length = 0, start = 0;
  for (size_t i = 0; closing.size != 0 && i < size; i += character_size(text + i, size - i)) {
    if (closing.size > size - i || memcmp(text + i, closing.text, closing.size) != 0)
      continue;
    length +=
        quote_into_buffer(shown + length, sizeof shown - length, text + start, i - start, &options);
    shown[length++] = '\\';
    start = i;
  }
  length += quote_into_buffer(shown + length, sizeof shown - length, text + start, size - start,
                              &options);
  if (cut)
    memcpy(shown + length, shown_text_cut, sizeof shown_text_cut);
  return shown;
}

// Reports the option as typed (size bytes of text) with format, escaped as
// it comes from outside.
static void report_option(const char *format, const char *text, size_t size) {
  report_error(0, 0, format, escaped(text, size, closing_mark_of(format)));
}

// Reports the option arg that ended the scan with outcome, then the
// try-help line. The texts are the familiar ones.
[[noreturn]] static void report_option_error(const char *arg, scan_outcome outcome) {
  const bool long_option = arg[1] == '-';
  if (outcome == scan_outcome::missing_argument && long_option)
    // TRANSLATORS: %s is the name of the option, "adjustment"; keep the two
    // dashes before it.  You may put your language's quotation marks in place
    // of the apostrophes.
    report_error(0, 0, translate("option '--%s' requires an argument"), adjustment_option_name);
  else if (outcome == scan_outcome::missing_argument)
    // TRANSLATORS: %c is the letter of the option, "n".  You may put your
    // language's quotation marks in place of the apostrophes.
    report_error(0, 0, translate("option requires an argument -- '%c'"), adjustment_option_letter);
  else if (long_option)
    // TRANSLATORS: %s is the option as typed, dashes included, with every
    // byte that cannot be printed shown as an escape such as \033.  You may
    // put your language's quotation marks in place of the apostrophes.
    report_option(translate("unrecognized option '%s'"), arg, strlen(arg));
  else
    // The only short option takes the rest of its argument, so the unknown
    // one is the character after the dash.
    // TRANSLATORS: %s is the character of the option as typed, shown as an
    // escape such as \331 when it cannot be printed.  You may put your
    // language's quotation marks in place of the apostrophes.
    report_option(translate("invalid option -- '%s'"), arg + 1,
                  character_size(arg + 1, strlen(arg + 1)));
  show_usage(EXIT_FAILURE);
}

// Reports the exec of name that failed with error_number, and exits with
// the status that the error gives.
[[noreturn]] static void report_exec_failure(const char *name, int error_number) {
  // The name may hold any bytes, the terminal's control sequences among
  // them: what the locale cannot print is shown as escapes, a backslash
  // doubled, and a printable name reads as typed.
  report_error(0, error_number, "%s", escaped(name, strlen(name), {"", 0}));
  exit(error_number == ENOENT ? exit_enoent : exit_cannot_invoke);
}

int main(int argc, char **argv) {
  // An empty argument vector (which Linux hands over as one empty argument)
  // or an empty name: the program then goes by its own name.
  if (argc > 0 && argv[0][0] != '\0')
    invocation_name = argv[0];
  else
    program_invocation_name = const_cast<char *>(invocation_name);
  setlocale(LC_ALL, "");
  bindtextdomain(VORL_TEXT_DOMAIN, VORL_LOCALEDIR);
  textdomain(VORL_TEXT_DOMAIN);
  atexit(close_stdout_at_exit);

  handle_standard_options(argc, argv, VORL_PROGRAM_NAME, VORL_PACKAGE_NAME, VORL_PACKAGE_VERSION,
                          show_usage, VORL_AUTHOR, static_cast<const char *>(nullptr));

  const option_scan scan = scan_options(argc, argv);
  if (scan.outcome != scan_outcome::command)
    report_option_error(argv[scan.index], scan.outcome);
  const char *adjustment_text = scan.adjustment_text;
  const int index = scan.index;

  long adjustment = adjustment_default;
  if (adjustment_text) {
    long value;
    if (xstrtol(adjustment_text, nullptr, 10, &value, "") > strtol_overflow)
      // TRANSLATORS: %s is the adjustment as typed, already between quotation
      // marks.
      report_error(EXIT_FAILURE, 0, translate("invalid adjustment %s"),
                   quote_for_message(adjustment_text));
    adjustment = value < adjustment_floor     ? adjustment_floor
                 : value > adjustment_ceiling ? adjustment_ceiling
                                              : value;
  }

  if (index >= argc) {
    if (adjustment_text) {
      report_error(0, 0, "%s", translate("a command must be given with an adjustment"));
      show_usage(EXIT_FAILURE);
    }
    printf("%d\n", current_vorlness());
    exit(EXIT_SUCCESS);
  }

  const int vorlness = current_vorlness();
  if (setpriority(PRIO_PROCESS, 0, static_cast<int>(vorlness + adjustment)) != 0) {
    const int error_number = errno;
    // Without the privilege to change it, the command still runs, unchanged.
    report_error(error_number == EPERM ? 0 : EXIT_FAILURE, error_number, "%s",
                 translate("cannot set vorlness"));
  }

  execvp(argv[index], argv + index);
  report_exec_failure(argv[index], errno);
}
