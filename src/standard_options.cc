#include "standard_options.h"

#include "version_banner.h"

#include <getopt.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>

const option standard_option_table[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'v'},
    {nullptr, 0, nullptr, 0},
};

void handle_standard_options(int argc, char **argv, const char *command_name, const char *package,
                             const char *version, usage_function usage, ...) {
  const int saved_opterr = opterr;
  // Options missing from the table are left to the caller, so getopt_long must not complain.
  opterr = 0;

  if (argc == 2) {
    switch (getopt_long(argc, argv, "+", standard_option_table, nullptr)) {
    case 'h':
      usage(0);
      break;
    case 'v': {
      va_list authors;
      va_start(authors, usage);
      version_banner_va(stdout, command_name, package, version, authors);
      va_end(authors);
      exit(0);
    }
    default:
      break;
    }
  }

  opterr = saved_opterr;
  // Zero, unlike 1, makes getopt_long reinitialize its hidden scanning state.
  optind = 0;
}
