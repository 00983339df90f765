// The standard options --help and --version, answered only when one of them
// is the single argument of the command line.
#pragma once

// A usage function: prints help for status 0, a hint otherwise, and exits.
using usage_function = void (*)(int status);

// With argc 2 and a lone --help (or an abbreviation), calls usage(0); with a
// lone --version, prints the version banner on standard output and exits 0.
// Otherwise returns, silently, with opterr as it was and optind set to 0.
// The author names follow usage, ended by a null pointer.
void handle_standard_options(int argc, char **argv, const char *command_name, const char *package,
                             const char *version, usage_function usage, ...);
