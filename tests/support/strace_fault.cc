/*
 * Builds argument vectors that put a command under strace with a fault injected, and runs them
 * through run_program. A separate probe tells whether strace works here; running with a fault does
 * not consult it, so callers must.
 */
#include "strace_fault.h"

#include <unistd.h>

static const char strace[] = "/usr/bin/strace";

// Traces /bin/true once: "" when that works, else what stops it.
static std::string try_strace() {
  if (access(strace, X_OK) != 0)
    return "strace is not installed";
  run_request request;
  request.program = strace;
  request.argv = {"strace", "-qq", "-o", "/dev/null", "/bin/true"};
  const run_result result = run_program(request);
  if (result.exited && result.status == 0)
    return "";
  // Without a newline, find gives npos and substr keeps the whole text; empty output falls back on
  // describe.
  const std::string first_line = result.err.substr(0, result.err.find('\n'));
  return "strace cannot trace a program here: " +
         (first_line.empty() ? describe(result) : first_line);
}

const std::string &strace_unusable() {
  // The probe runs on the first call only; later calls return the same string.
  static const std::string reason = try_strace();
  return reason;
}

std::vector<std::string> strace_with_fault(const std::string &fault) {
  return {"strace", "-qq", "-o", "/dev/null", "-e", "inject=" + fault};
}

run_request fault_request(const std::string &fault, std::vector<std::string> args) {
  run_request request;
  request.program = strace;
  request.argv = strace_with_fault(fault);
  request.argv.push_back("vorl");
  request.argv.insert(request.argv.end(), args.begin(), args.end());
  // The build's path directory comes first, so a vorl in /usr/bin cannot be picked instead.
  request.env = {"LC_ALL=C", "PATH=" VORL_TEST_BINARY_DIR "/path:/usr/bin:/bin"};
  return request;
}

run_result run_with_fault(const std::string &fault, std::vector<std::string> args) {
  return run_program(fault_request(fault, std::move(args)));
}
