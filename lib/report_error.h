// error() as the C library declares it in <error.h>; where the C library has
// none (musl), a stand-in of the same behaviour from report_error.cc: flush
// standard output, then write to standard error the program's name, ": ",
// the message formatted from format, ": " and strerror(errnum) when errnum
// is not 0, and a newline; then exit(status) when status is not 0.
#pragma once

#if __has_include(<error.h>)
#include <error.h>
#else
void error(int status, int errnum, const char *format, ...);
#endif
