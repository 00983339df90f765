/*
 * Defines error() only where the platform lacks <error.h>; elsewhere it compiles to nothing.
 */
#include "report_error.h"

#if !__has_include(<error.h>)

#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

void error(int status, int errnum, const char *format, ...) {
  // Earlier output then precedes the message when both streams share a destination.
  fflush(stdout);
  fprintf(stderr, "%s: ", program_invocation_name);
  va_list arguments;
  va_start(arguments, format);
  vfprintf(stderr, format, arguments);
  va_end(arguments);
  if (errnum != 0)
    fprintf(stderr, ": %s", strerror(errnum));
  fputc('\n', stderr);
  if (status != 0)
    exit(status);
}

#endif
