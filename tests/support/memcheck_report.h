// What a memcheck run of the built vorl found, for the test that ran it.
#pragma once

#include "run_program.h"

#include <string>
#include <sys/types.h>

// The first error of a valgrind log: its lines from the first report up to
// the blank line that ends it, without the "==PID== " prefixes; "" when the
// log holds no error (its warnings are none).
std::string first_memcheck_error(const std::string &log_text);

// The log that the wrapper command (the words of VORL_TEST_WRAPPER) writes
// for process pid, from its --log-file=PATTERN with %p the pid; "" without.
std::string memcheck_log_path(const std::string &wrapper, pid_t pid);

// After a run under the wrapper: when the program ended with the wrapper's
// --error-exitcode status and its log holds an error, fails the current test
// with that first error and the path of the full log.
void report_memcheck_errors(const std::string &wrapper, pid_t pid, const run_result &result);
