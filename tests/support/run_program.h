// Runs a built program as a child process with a chosen argument vector,
// environment and standard descriptors, and captures what it did.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

enum class stream_setup {
  capture, // a pipe read by the harness
  closed,  // the descriptor is not open in the child
  full,    // /dev/full: every write fails with ENOSPC
  null,    // /dev/null
};

struct run_request {
  std::string program;           // the file executed
  std::vector<std::string> argv; // the whole vector, element 0 included
  bool empty_argv = false;       // pass a vector with no elements at all
  std::vector<std::string> env = {"LC_ALL=C", "PATH=/usr/bin:/bin"};
  stream_setup out = stream_setup::capture;
  stream_setup err = stream_setup::capture;
  int timeout_seconds = 30;
};

struct run_result {
  bool exited = false; // ended through exit or _exit
  int status = -1;     // the exit status when exited
  int signal = 0;      // the terminating signal otherwise
  std::string out;
  std::string err;
};

run_result run_program(const run_request &request);

// Reads what the child pid writes to out_fd and err_fd until both close
// (killing it after timeout_seconds), closes them, waits for it and returns
// how it ended. A pid that is no child (fork's -1) is neither signalled nor
// waited for: the result says that no process ran.
run_result collect_child(pid_t pid, int out_fd, int err_fd, int timeout_seconds);

// In a forked child: makes descriptor fd what setup asks for; pipe_end is
// the write end of the pipe that captures it.
void setup_stream(int fd, stream_setup setup, int pipe_end);

// The request that runs the built vorl with the given arguments after
// argv[0] "vorl".
run_request vorl_request(std::vector<std::string> args);

// Whether the programs built here run through an emulator (a cross build):
// run_program then starts them through it, and what collect_child returns
// leaves out the emulator's own report of a fatal signal.
bool runs_under_emulator();

// Whether the programs built here are for another machine than this one (a
// cross build), whether or not they need an emulator to run here.
bool cross_compiled();

// Whether the built vorl is a static program of musl's C library, while the
// tests are this machine's.
bool vorl_on_musl();

// Whether the programs built here carry coverage counters (VORL_COVERAGE),
// which they write before an exec and at their end.
bool built_with_coverage();

// In a coverage build, a directory of its own for the
// coverage counters of one run, under the build's directory of counters
// that the coverage check merges after the suite; "" in other builds.
std::string new_coverage_counters_dir();

// The environment that makes a coverage build's program write its counters
// under dir (from new_coverage_counters_dir, or one to be moved there), and
// send the complaints of a write that fails nowhere; nothing when dir is "".
std::vector<std::string> coverage_counters_environment(const std::string &dir);

// A description of the result for failure messages.
std::string describe(const run_result &result);
