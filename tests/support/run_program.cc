#include "run_program.h"

#include "memcheck_report.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static std::vector<char *> c_vector(std::vector<std::string> &strings) {
  std::vector<char *> result;
  for (auto &s : strings)
    result.push_back(s.data());
  result.push_back(nullptr);
  return result;
}

static run_result failed_to_start(const char *call) {
  run_result result;
  result.err = std::string("test harness: ") + call + " failed: " + strerror(errno) + "\n";
  return result;
}

void setup_stream(int fd, stream_setup setup, int pipe_end) {
  switch (setup) {
  case stream_setup::capture:
    dup2(pipe_end, fd);
    break;
  case stream_setup::closed:
    close(fd);
    break;
  case stream_setup::full:
  case stream_setup::null: {
    int f = open(setup == stream_setup::full ? "/dev/full" : "/dev/null", O_WRONLY);
    dup2(f, fd);
    if (f != fd)
      close(f);
    break;
  }
  }
}

#ifndef VORL_TEST_EMULATOR
// With VORL_TEST_WRAPPER set (a command, its words separated by blanks; the
// memcheck tests set it to valgrind and its options), the built vorl runs
// under that command. The wrapper cannot give the program an argv[0] of its
// own choosing, but looks a name without a slash up on PATH and passes it on
// as typed: so a directory holding only a link of that name to the binary
// goes in front of PATH. A request whose argv[0] has a slash, that has no
// argv[0] or no PATH, runs unwrapped; so does one with standard output or
// error closed, since the wrapper's own files would take the descriptor.
static run_request wrapped(const run_request &request) {
  const char *wrapper = getenv("VORL_TEST_WRAPPER");
  if (!wrapper || !*wrapper || request.program != VORL_BINARY || request.empty_argv ||
      request.out == stream_setup::closed || request.err == stream_setup::closed ||
      request.argv.empty() || request.argv[0].empty() ||
      request.argv[0].find('/') != std::string::npos)
    return request;
  run_request result = request;
  auto path = std::find_if(result.env.begin(), result.env.end(),
                           [](const std::string &e) { return e.rfind("PATH=", 0) == 0; });
  if (path == result.env.end())
    return request;
  const std::string dir = VORL_TEST_BINARY_DIR "/wrapper-path";
  mkdir(dir.c_str(), 0755);
  const std::string link = dir + "/" + request.argv[0];
  if (symlink(VORL_BINARY, link.c_str()) != 0 && errno != EEXIST)
    return request;
  *path = "PATH=" + dir + ":" + path->substr(5);

  std::vector<std::string> argv;
  std::istringstream words(wrapper);
  for (std::string word; words >> word;)
    argv.push_back(word);
  result.program = argv[0];
  argv.insert(argv.end(), request.argv.begin(), request.argv.end());
  result.argv = argv;
  return result;
}
#endif

#ifdef VORL_TEST_EMULATOR
static std::vector<std::string> words(const char *text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string word; in >> word;)
    result.push_back(word);
  return result;
}

// The bytes of an ELF header that tell the kind of machine it runs on: the
// word size, the byte order and the machine code.
static std::string machine_of(const std::string &file) {
  char header[20];
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return "";
  const bool whole = read(fd, header, sizeof header) == sizeof header;
  close(fd);
  if (!whole || memcmp(header, "\177ELF", 4) != 0)
    return "";
  return std::string(header + 4, 2) + std::string(header + 18, 2);
}

// The file that name runs: itself when it has a slash, else the first
// executable of that name on the PATH of env.
static std::string resolve(const std::string &name, const std::vector<std::string> &env) {
  if (name.empty() || name.find('/') != std::string::npos)
    return name;
  for (const std::string &e : env) {
    if (e.rfind("PATH=", 0) != 0)
      continue;
    std::istringstream dirs(e.substr(5));
    for (std::string dir; std::getline(dirs, dir, ':');) {
      const std::string file = (dir.empty() ? "." : dir) + "/" + name;
      if (access(file.c_str(), X_OK) == 0)
        return file;
    }
  }
  return "";
}

static bool built_for_target(const std::string &file) {
  static const std::string target = machine_of(VORL_BINARY);
  return !file.empty() && machine_of(file) == target;
}

// A launcher beside file: a script that runs file through the emulator
// under the name argv0, for a program that execs it in turn. It sits in the
// same directory so that whoever can run file can run it.
static std::string launcher(const std::string &file, const std::string &argv0) {
  const size_t slash = file.rfind('/');
  const std::string name = file.substr(0, slash + 1) + "." + file.substr(slash + 1) + "-" +
                           std::to_string(std::hash<std::string>{}(argv0)) + ".emulated";
  std::string script = "#!/bin/sh\nexec";
  for (const std::string &word : words(VORL_TEST_EMULATOR))
    script += " '" + word + "'";
  script += " -0 '" + argv0 + "' '" + file + "' \"$@\"\n";
  // Written aside and renamed, as tests running in parallel may share it.
  const std::string temp = name + "." + std::to_string(getpid());
  const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0755);
  if (fd < 0)
    return file;
  const bool written = write(fd, script.data(), script.size()) == ssize_t(script.size());
  close(fd);
  return written && rename(temp.c_str(), name.c_str()) == 0 ? name : file;
}

// The programs built here run only through the emulator: the request starts
// them through it, the program itself directly (keeping its argv[0]) and an
// argument that names one, for the program to run in turn, as a launcher.
static run_request emulated(const run_request &request) {
  run_request result = request;
  for (size_t i = 1; i < result.argv.size(); ++i) {
    const std::string file = resolve(result.argv[i], result.env);
    if (built_for_target(file))
      result.argv[i] = launcher(file, result.argv[i]);
  }
  if (built_for_target(request.program) && !request.empty_argv) {
    std::vector<std::string> argv = words(VORL_TEST_EMULATOR);
    argv.insert(argv.end(), {"-0", request.argv.empty() ? "" : request.argv[0], request.program});
    argv.insert(argv.end(), result.argv.begin() + (result.argv.empty() ? 0 : 1), result.argv.end());
    result.program = argv[0];
    result.argv = argv;
  }
  return result;
}

// The emulator's own report of a signal that ended the program, which the
// program itself would not write.
static void drop_emulator_report(run_result &result) {
  const std::string report = "qemu: uncaught target signal ";
  const size_t at = result.err.rfind(report);
  if (result.signal != 0 && at != std::string::npos && (at == 0 || result.err[at - 1] == '\n') &&
      result.err.back() == '\n' && result.err.find('\n', at) == result.err.size() - 1)
    result.err.erase(at);
}
#endif

bool runs_under_emulator() {
#ifdef VORL_TEST_EMULATOR
  return true;
#else
  return false;
#endif
}

bool cross_compiled() {
#ifdef VORL_TEST_CROSS_COMPILED
  return true;
#else
  return false;
#endif
}

bool vorl_on_musl() {
#ifdef VORL_TEST_MUSL
  return true;
#else
  return false;
#endif
}

bool built_with_coverage() {
#ifdef VORL_TEST_COVERAGE_COUNTERS
  return true;
#else
  return false;
#endif
}

std::string new_coverage_counters_dir() {
#ifdef VORL_TEST_COVERAGE_COUNTERS
  static std::atomic<unsigned> runs = 0;
  return VORL_TEST_COVERAGE_COUNTERS "/" + std::to_string(getpid()) + "." + std::to_string(runs++);
#else
  return "";
#endif
}

// The counters' file names are the build tree's, made absolute: the prefix
// strips the build directory off them, so that each directory of counters
// has the layout of the build tree.
std::vector<std::string> coverage_counters_environment(const std::string &dir) {
#ifdef VORL_TEST_COVERAGE_COUNTERS
  if (!dir.empty())
    return {"GCOV_PREFIX=" + dir, "GCOV_PREFIX_STRIP=" VORL_TEST_COVERAGE_STRIP,
            "GCOV_ERROR_FILE=/dev/null"};
#endif
  (void)dir;
  return {};
}

// A coverage build's program started here writes its counters into a
// directory of its own, merged after the suite: a run under injected faults
// may leave its files half written, and none may spoil another's.
static void with_own_coverage_counters(std::vector<std::string> &env) {
  const bool chosen = std::any_of(
      env.begin(), env.end(), [](const std::string &e) { return e.rfind("GCOV_PREFIX=", 0) == 0; });
  if (chosen)
    return;
  for (std::string &e : coverage_counters_environment(new_coverage_counters_dir()))
    env.push_back(std::move(e));
}

run_result collect_child(pid_t pid, int out_fd, int err_fd, int timeout_seconds) {
  // Only a child of this process is signalled or waited for: kill and
  // waitpid take 0 and -1 for whole groups of processes.
  if (pid <= 0) {
    close(out_fd);
    close(err_fd);
    return failed_to_start("fork");
  }
  run_result result;
  pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  std::string *sinks[2] = {&result.out, &result.err};
  int open_count = 2;
  const time_t deadline = time(nullptr) + timeout_seconds;
  while (open_count > 0 && time(nullptr) < deadline) {
    if (poll(fds, 2, 1000) < 0 && errno != EINTR)
      break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
        continue;
      char chunk[65536];
      ssize_t n = read(fds[i].fd, chunk, sizeof chunk);
      if (n > 0) {
        sinks[i]->append(chunk, static_cast<size_t>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_count;
      }
    }
  }
  // A child that hangs is killed rather than holding the test up.
  for (auto &fd : fds)
    if (fd.fd >= 0) {
      close(fd.fd);
      kill(pid, SIGKILL);
    }

  int wstatus = 0;
  if (waitpid(pid, &wstatus, 0) != pid)
    return failed_to_start("waitpid");
  if (WIFEXITED(wstatus)) {
    result.exited = true;
    result.status = WEXITSTATUS(wstatus);
  } else if (WIFSIGNALED(wstatus)) {
    result.signal = WTERMSIG(wstatus);
  }
#ifdef VORL_TEST_EMULATOR
  drop_emulator_report(result);
#endif
  return result;
}

run_result run_program(const run_request &original) {
#ifdef VORL_TEST_EMULATOR
  const run_request request = emulated(original);
#else
  const run_request request = wrapped(original);
#endif
  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (pipe2(in_pipe, O_CLOEXEC) != 0)
    return failed_to_start("pipe");
  if (pipe2(out_pipe, O_CLOEXEC) != 0) {
    close(in_pipe[0]);
    close(in_pipe[1]);
    return failed_to_start("pipe");
  }
  if (pipe2(err_pipe, O_CLOEXEC) != 0) {
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1]})
      close(fd);
    return failed_to_start("pipe");
  }

  std::vector<std::string> args = request.argv;
  std::vector<std::string> env = request.env;
  with_own_coverage_counters(env);
  std::vector<char *> c_args = c_vector(args);
  std::vector<char *> c_env = c_vector(env);
  char *no_args[] = {nullptr};

  const pid_t pid = fork();
  if (pid < 0) {
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]})
      close(fd);
    return failed_to_start("fork");
  }
  if (pid == 0) {
    dup2(in_pipe[0], 0);
    setup_stream(1, request.out, out_pipe[1]);
    setup_stream(2, request.err, err_pipe[1]);
    execve(request.program.c_str(), request.empty_argv ? no_args : c_args.data(), c_env.data());
    _exit(250);
  }
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);

  // Standard input is a pipe with nothing in it: reading it meets its end.
  close(in_pipe[1]);

  const run_result result = collect_child(pid, out_pipe[0], err_pipe[0], request.timeout_seconds);
#ifndef VORL_TEST_EMULATOR
  if (request.program != original.program)
    report_memcheck_errors(getenv("VORL_TEST_WRAPPER"), pid, result);
#endif
  return result;
}

run_request vorl_request(std::vector<std::string> args) {
  run_request request;
  request.program = VORL_BINARY;
  request.argv.push_back("vorl");
  for (auto &a : args)
    request.argv.push_back(std::move(a));
  return request;
}

std::string describe(const run_result &result) {
  std::string text = result.exited ? "exited " + std::to_string(result.status)
                                   : "killed by signal " + std::to_string(result.signal);
  return text + "\n--- stdout ---\n" + result.out + "\n--- stderr ---\n" + result.err;
}
