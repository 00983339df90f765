#include "close_stdout.h"
#include "report_error.h"

#include "failure_status.h"
#include "quote.h"
#include "translate.h"

#include <errno.h>
#include <stdio_ext.h>
#include <unistd.h>

static const char *output_file_name = nullptr;

int close_stream_checked(FILE *stream) {
  const bool some_pending = __fpending(stream) != 0;
  // Single-threaded use: the indicator is read without taking the stream's lock.
  const bool prev_fail = ferror_unlocked(stream) != 0;
  const bool fclose_fail = fclose(stream) != 0;

  if (prev_fail || (fclose_fail && (some_pending || errno != EBADF))) {
    // An earlier write failed but the close went through: no system error
    // describes what was lost.
    if (!fclose_fail)
      errno = 0;
    return EOF;
  }
  return 0;
}

void set_output_file_name(const char *file_name) {
  output_file_name = file_name;
}

void close_stdout_at_exit() {
  if (close_stream_checked(stdout) != 0) {
    const char *message = translate("write error");
    int error_number = errno;
    if (output_file_name)
      report_error(0, error_number, "%s: %s", quote_colon(output_file_name), message);
    else
      report_error(0, error_number, "%s", message);
    _exit(failure_status);
  }
  if (close_stream_checked(stderr) != 0)
    _exit(failure_status);
}
