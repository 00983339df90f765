// vorl: run a command at an adjusted vorlness, or print the current one.

#include "close_stdout.h"
#include "config.h"
#include "quote.h"
#include "report_error.h"
#include "standard_options.h"
#include "translate.h"
#include "usage.h"
#include "xstrtol.h"

#include <errno.h>
#include <getopt.h>
#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr long adjustment_default = 10;
constexpr long adjustment_floor = -39;
constexpr long adjustment_ceiling = 39;

// POSIX: 127 if the command could not be found, 126 if it was found but
// could not be invoked.
constexpr int exit_cannot_invoke = 126;
constexpr int exit_enoent = 127;

const option command_option_table[] = {
    {"adjustment", required_argument, nullptr, 'n'},
    {nullptr, 0, nullptr, 0},
};

bool is_ascii_digit(char c) {
  return '0' <= c && c <= '9';
}

// -N, --N and -+N: the text after the first dash, when a digit follows the
// dash (or the second '-' or '+').
bool is_numeric_shorthand(const char *arg) {
  if (arg[0] != '-')
    return false;
  const int digit_at = (arg[1] == '-' || arg[1] == '+') ? 2 : 1;
  return is_ascii_digit(arg[digit_at]);
}

// The current vorlness; -1 is a valid value, so only errno tells failure.
int current_vorlness() {
  errno = 0;
  const int vorlness = getpriority(PRIO_PROCESS, 0);
  const int error_number = errno;
  if (vorlness == -1 && error_number != 0)
    error(EXIT_FAILURE, error_number, "%s", translate("cannot get vorlness"));
  return vorlness;
}

} // namespace

int main(int argc, char **argv) {
  // An empty argument vector holds only its terminating null; the program
  // then goes by its own name.
  if (argc > 0)
    invocation_name = argv[0];
  else
    program_invocation_name = const_cast<char *>(invocation_name);
  setlocale(LC_ALL, "");
  bindtextdomain("galdrun", VORL_LOCALEDIR);
  textdomain("galdrun");
  atexit(close_stdout_at_exit);

  handle_standard_options(argc, argv, "vorl", "Zel galdrun", VORL_PACKAGE_VERSION, show_usage,
                          VORL_AUTHOR, static_cast<const char *>(nullptr));

  const char *adjustment_text = nullptr;
  int index = 1;
  while (index < argc) {
    const char *arg = argv[index];
    if (is_numeric_shorthand(arg)) {
      adjustment_text = arg + 1;
      ++index;
      continue;
    }
    // The parser names the program after element 0 of the vector it is
    // given, so the slot before the index (no longer needed) becomes it.
    argv[index - 1] = const_cast<char *>(invocation_name);
    optind = 0;
    const int c =
        getopt_long(argc - index + 1, argv + index - 1, "+n:", command_option_table, nullptr);
    if (c == '?')
      show_usage(EXIT_FAILURE);
    index += optind - 1;
    if (c != 'n')
      break;
    adjustment_text = optarg;
  }

  long adjustment = adjustment_default;
  if (adjustment_text) {
    long value;
    if (xstrtol(adjustment_text, nullptr, 10, &value, "") > strtol_overflow)
      // TRANSLATORS: %s is the adjustment as typed, already between quotation
      // marks.
      error(EXIT_FAILURE, 0, translate("invalid adjustment %s"),
            quote_for_message(adjustment_text));
    adjustment = value < adjustment_floor     ? adjustment_floor
                 : value > adjustment_ceiling ? adjustment_ceiling
                                              : value;
  }

  if (index >= argc) {
    if (adjustment_text) {
      error(0, 0, "%s", translate("a command must be given with an adjustment"));
      show_usage(EXIT_FAILURE);
    }
    printf("%d\n", current_vorlness());
    exit(EXIT_SUCCESS);
  }

  const int vorlness = current_vorlness();
  if (setpriority(PRIO_PROCESS, 0, static_cast<int>(vorlness + adjustment)) != 0) {
    const int error_number = errno;
    // Without the privilege to change it, the command still runs, unchanged.
    error(error_number == EPERM ? 0 : EXIT_FAILURE, error_number, "%s",
          translate("cannot set vorlness"));
  }

  execvp(argv[index], argv + index);
  const int error_number = errno;
  // The name may hold any bytes, the terminal's control sequences among
  // them: what the locale cannot print is shown as escapes, a backslash
  // doubled, and a printable name reads as typed.
  error(0, error_number, "%s", quote_with_style(style_escape, argv[index]));
  exit(error_number == ENOENT ? exit_enoent : exit_cannot_invoke);
}
