// The scan of vorl's arguments up to the command: the last adjustment given
// and where the command starts, or the option that makes the command line a
// usage error. It reports; main decides what to do.
#pragma once

// vorl's one option besides the standard ones, by name and by letter.
inline constexpr char adjustment_option_name[] = "adjustment";
inline constexpr char adjustment_option_letter = 'n';

enum class scan_outcome : unsigned char {
  command,          // the options end: at the command, or with the arguments
  unknown_option,   // an option that vorl does not have
  missing_argument, // the adjustment's option as the last argument
};

struct option_scan {
  scan_outcome outcome;
  // The index of the command's name (argc when there is none), or of the
  // option at fault.
  int index;
  // The text of the last adjustment before index, pointing into argv; null
  // when there is none.
  const char *adjustment_text;
};

// Scans argv[1] to argv[argc - 1] up to the command; argv is left as it is.
option_scan scan_options(int argc, char **argv);
