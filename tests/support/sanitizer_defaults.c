/* Linked into every program of the sanitizer and fuzzing builds. The
   runtimes read these before main; an environment variable of the same name
   still overrides them. A report must fail the run whatever status the
   program was expected to end with, so it ends with a status no test
   expects. */

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#define SANITIZER_REPORT_STATUS "86"

/* Whether a tracer (strace injecting a fault) is attached. The leak checker
   stops the process with ptrace of its own, which fails under a tracer, so
   it is off then. Called while the runtime starts up, before its
   shadow memory and interceptors work: uninstrumented, raw system calls
   and plain loops only. */
__attribute__((no_sanitize("address", "undefined"))) static int traced(void) {
  static const char key[] = "\nTracerPid:";
  char status[4096];
  const int fd = (int)syscall(SYS_openat, AT_FDCWD, "/proc/self/status", O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return 0;
  const long n = syscall(SYS_read, fd, status, sizeof status);
  syscall(SYS_close, fd);
  for (long i = 0; i + (long)sizeof key < n; ++i) {
    long k = 0;
    while (key[k] != '\0' && status[i + k] == key[k])
      ++k;
    if (key[k] != '\0')
      continue;
    for (i += k; i < n && (status[i] == '\t' || status[i] == ' '); ++i)
      ;
    return i < n && status[i] != '0';
  }
  return 0;
}

__attribute__((used, visibility("default"))) const char *__asan_default_options(void) {
  /* Null from malloc is a result the program handles: memory exhausted. */
  return traced() ? "exitcode=" SANITIZER_REPORT_STATUS
                    ":detect_leaks=0:allocator_may_return_null=1:strict_string_checks=1"
                    ":detect_stack_use_after_return=1:check_initialization_order=1"
                  : "exitcode=" SANITIZER_REPORT_STATUS
                    ":detect_leaks=1:allocator_may_return_null=1:strict_string_checks=1"
                    ":detect_stack_use_after_return=1:check_initialization_order=1";
}

__attribute__((used, visibility("default"))) const char *__lsan_default_options(void) {
  return "exitcode=" SANITIZER_REPORT_STATUS;
}

__attribute__((used, visibility("default"))) const char *__ubsan_default_options(void) {
  return "exitcode=" SANITIZER_REPORT_STATUS ":halt_on_error=1:print_stacktrace=1";
}
