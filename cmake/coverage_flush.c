// Linked into every program of a coverage build (cmake/coverage.cmake),
// which wraps these calls: each writes the coverage counters before the
// process is replaced or ends without exit(), which would write them.
#include <stdnoreturn.h>

void __gcov_dump(void);
void __gcov_reset(void);

int __real_execvp(const char *file, char *const argv[]);
noreturn void __real__exit(int status);
noreturn void __real_abort(void);
noreturn void __real___assert_fail(const char *assertion, const char *file, unsigned int line,
                                   const char *function);

// An exec that fails returns, and the process goes on: its counters start
// again from zero, to be written as usual, so nothing is counted twice.
int __wrap_execvp(const char *file, char *const argv[]) {
  __gcov_dump();
  __gcov_reset();
  return __real_execvp(file, argv);
}

noreturn void __wrap__exit(int status) {
  __gcov_dump();
  __real__exit(status);
}

noreturn void __wrap_abort(void) {
  __gcov_dump();
  __real_abort();
}

noreturn void __wrap___assert_fail(const char *assertion, const char *file, unsigned int line,
                                   const char *function) {
  __gcov_dump();
  __real___assert_fail(assertion, file, line, function);
}
