// The command's help text and the try-help hint of its usage errors.
#pragma once

// Element 0 of argv as the program was invoked, or the program's own name
// when that is missing or empty; the usage and try-help lines show it.
extern const char *invocation_name;

// With status 0 prints the full help on standard output, otherwise the
// try-help line on standard error; then exits with status.
[[noreturn]] void show_usage(int status);
