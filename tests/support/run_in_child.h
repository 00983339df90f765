// Runs a piece of the test program in a forked child with chosen standard
// descriptors and captures how it ended and what it wrote. For code that ends
// the process (exit handlers, usage functions, aborts) and whose output on
// standard output must be checked exactly.
#pragma once

#include "run_program.h"

#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <string>
#include <unistd.h>

// The status of a child whose body returned instead of ending the process.
inline constexpr int child_body_returned = 99;

// Forks; the child sets up descriptors 1 and 2, runs body and, should body
// return, flushes both standard streams and ends with child_body_returned.
inline run_result run_in_child(const std::function<void()> &body,
                               stream_setup out = stream_setup::capture,
                               stream_setup err = stream_setup::capture) {
  int out_pipe[2], err_pipe[2];
  if (pipe(out_pipe) != 0)
    return {};
  if (pipe(err_pipe) != 0) {
    close(out_pipe[0]);
    close(out_pipe[1]);
    return {};
  }
  // Whatever the test program has buffered must not be written twice.
  fflush(stdout);
  fflush(stderr);
  const pid_t pid = fork();
  if (pid == 0) {
    close(out_pipe[0]);
    close(err_pipe[0]);
    setup_stream(1, out, out_pipe[1]);
    setup_stream(2, err, err_pipe[1]);
    close(out_pipe[1]);
    close(err_pipe[1]);
    body();
    fflush(stdout);
    fflush(stderr);
    _exit(child_body_returned);
  }
  close(out_pipe[1]);
  close(err_pipe[1]);
  // A failed fork (-1) is neither signalled nor waited for there.
  return collect_child(pid, out_pipe[0], err_pipe[0], 30);
}
