/* The report of the preloaded counter: one line just before the program's
   first exec, and one at its exit, written with write(2) so that reporting
   does not allocate either. */

#define _GNU_SOURCE
#include "malloc_count.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static char *put_number(char *at, unsigned long n) {
  char digits[24];
  int length = 0;
  do
    digits[length++] = (char)('0' + n % 10);
  while ((n /= 10) != 0);
  while (length > 0)
    *at++ = digits[--length];
  return at;
}

static char *put_text(char *at, const char *text) {
  size_t length = strlen(text);
  memcpy(at, text, length);
  return at + length;
}

/* One line, "WHEN allocations N bytes N frees N", appended to the file that
   MALLOC_COUNT_LOG names; nothing when it is unset. */
static void report(const char *when) {
  const char *path = getenv("MALLOC_COUNT_LOG");
  if (!path)
    return;
  char line[160];
  char *at = put_text(line, when);
  at = put_text(at, " allocations ");
  at = put_number(at, malloc_count_allocations);
  at = put_text(at, " bytes ");
  at = put_number(at, malloc_count_bytes);
  at = put_text(at, " frees ");
  at = put_number(at, malloc_count_frees);
  *at++ = '\n';
  int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0)
    return;
  ssize_t written = write(fd, line, (size_t)(at - line));
  (void)written;
  close(fd);
}

/* The report comes before the search of the command path, and only once, so
   the lookup below and the failed tries are not counted. */
int execvp(const char *file, char *const argv[]) {
  static int reported;
  if (!reported) {
    reported = 1;
    report("exec");
  }
  int (*next)(const char *, char *const[]) =
      (int (*)(const char *, char *const[]))dlsym(RTLD_NEXT, "execvp");
  return next(file, argv);
}

__attribute__((destructor)) static void report_at_exit(void) {
  report("exit");
}
