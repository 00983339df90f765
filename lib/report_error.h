// Diagnostics: each one line on standard error, composed in a static buffer
// and written with one call when it fits in PIPE_BUF, so that the lines of
// processes that share a pipe never mix; a longer line goes out whole, in
// pieces. Composing one needs no memory and little stack.
#pragma once

#if defined(__has_attribute)
#if __has_attribute(format)
#define VORL_PRINTF_FORMAT(format_index, first_argument)                                           \
  __attribute__((format(printf, format_index, first_argument)))
#endif
#endif
#ifndef VORL_PRINTF_FORMAT
#define VORL_PRINTF_FORMAT(format_index, first_argument)
#endif

// Flushes standard output, then writes program_invocation_name, ": ", the
// message formatted from format, ": " and strerror(error_number) when
// error_number is not 0, and a newline; then exits with status when status
// is not 0. The conversions are %s, %c and %d, positional ones too (%1$s),
// with no flags, width, precision or length; a format with any other is
// shown as it stands.
void report_error(int status, int error_number, const char *format, ...) VORL_PRINTF_FORMAT(3, 4);

// Writes the text formatted from format (which ends with its newline) on
// standard error, composed and written as report_error's line is.
void report_line(const char *format, ...) VORL_PRINTF_FORMAT(1, 2);
