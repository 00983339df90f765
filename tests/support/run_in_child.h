// Runs a piece of the test program in a forked child with chosen standard
// descriptors and captures how it ended and what it wrote. For code that ends
// the process (exit handlers, usage functions, aborts) and whose output on
// standard output must be checked exactly.
#pragma once

#include "run_program.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// The status of a child whose body returned instead of ending the process.
inline constexpr int child_body_returned = 99;

// Forks; the child sets up descriptors 1 and 2, runs body and, should body
// return, flushes both standard streams and ends with child_body_returned.
inline run_result run_in_child(const std::function<void()> &body,
                               stream_setup out = stream_setup::capture,
                               stream_setup err = stream_setup::capture) {
  int out_pipe[2], err_pipe[2];
  if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0)
    return {};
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

  run_result result;
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string *sinks[2] = {&result.out, &result.err};
  int open_count = 2;
  while (open_count > 0) {
    // A child that hangs is killed rather than holding the test up.
    const int ready = poll(fds, 2, 30000);
    if (ready < 0 && errno == EINTR)
      continue;
    if (ready <= 0) {
      kill(pid, SIGKILL);
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
        continue;
      char chunk[4096];
      const ssize_t n = read(fds[i].fd, chunk, sizeof chunk);
      if (n > 0) {
        sinks[i]->append(chunk, static_cast<size_t>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_count;
      }
    }
  }
  for (const pollfd &fd : fds)
    if (fd.fd >= 0)
      close(fd.fd);

  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  if (WIFEXITED(wstatus)) {
    result.exited = true;
    result.status = WEXITSTATUS(wstatus);
  } else if (WIFSIGNALED(wstatus)) {
    result.signal = WTERMSIG(wstatus);
  }
  return result;
}
