#include "scan_options.h"

#include <getopt.h>

static const option command_option_table[] = {
    {adjustment_option_name, required_argument, nullptr, adjustment_option_letter},
    {nullptr, 0, nullptr, 0},
};
// The leading '+' stops the parser at the first argument that is not an
// option; the ':' after it silences the parser, which then returns ':' for
// a missing argument and '?' for an unknown option, and vorl reports them.
// The one short option is the adjustment's letter; it needs an argument.
static constexpr char command_short_options[] = "+:n:";

static bool is_ascii_digit(char c) {
  return '0' <= c && c <= '9';
}

// -N, --N and -+N: the text after the first dash, when a digit follows the
// dash (or the second '-' or '+').
static bool is_numeric_shorthand(const char *arg) {
  if (arg[0] != '-')
    return false;
  const int digit_at = (arg[1] == '-' || arg[1] == '+') ? 2 : 1;
  return is_ascii_digit(arg[digit_at]);
}

option_scan scan_options(int argc, char **argv) {
  option_scan scan = {scan_outcome::command, 1, nullptr};
  while (scan.index < argc) {
    const char *arg = argv[scan.index];
    if (is_numeric_shorthand(arg)) {
      scan.adjustment_text = arg + 1;
      ++scan.index;
      continue;
    }
    // The parser would take an empty name before '=' for an abbreviation
    // of every long option: there is no such option.
    if (arg[0] == '-' && arg[1] == '-' && arg[2] == '=') {
      scan.outcome = scan_outcome::unknown_option;
      break;
    }
    // One option at a time, from a vector whose element 0 is the argument
    // before it: the parser starts again (optind 0) at element 1.
    optind = 0;
    const int c = getopt_long(argc - scan.index + 1, argv + scan.index - 1, command_short_options,
                              command_option_table, nullptr);
    if (c == '?' || c == ':') {
      scan.outcome = c == ':' ? scan_outcome::missing_argument : scan_outcome::unknown_option;
      break;
    }
    scan.index += optind - 1;
    if (c != adjustment_option_letter)
      break;
    scan.adjustment_text = optarg;
  }
  return scan;
}
