#include "vorlness.h"

#include <cerrno>
#include <cstring>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// The lowest vorlness there is (the most favorable): it cannot be lowered.
static constexpr int lowest_vorlness = -20;

int current_vorlness() {
  errno = 0;
  return getpriority(PRIO_PROCESS, 0);
}

std::string current_vorlness_line() {
  return std::to_string(current_vorlness()) + "\n";
}

// Tries to lower the vorlness by one in a forked child: "" when the kernel
// allows it, else the reason.
static std::string try_lowering() {
  const int vorlness = current_vorlness();
  if (vorlness <= lowest_vorlness)
    return "the test runs at vorlness " + std::to_string(vorlness) + ", which cannot be lowered";
  const pid_t pid = fork();
  if (pid < 0)
    return std::string("no child to try lowering the vorlness in: fork: ") + strerror(errno);
  if (pid == 0)
    _exit(setpriority(PRIO_PROCESS, 0, vorlness - 1) == 0 ? 0 : errno);
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
    return "the child trying to lower the vorlness did not exit";
  if (WEXITSTATUS(status) == 0)
    return "";
  rlimit nice_limit = {};
  getrlimit(RLIMIT_NICE, &nice_limit);
  return "the kernel refuses this process a lower vorlness (setpriority: " +
         std::string(strerror(WEXITSTATUS(status))) +
         "): no CAP_SYS_NICE in the initial user namespace, RLIMIT_NICE " +
         std::to_string(nice_limit.rlim_cur);
}

const std::string &lowering_refused() {
  static const std::string reason = try_lowering();
  return reason;
}
