/*
 * Runs a private copy of vorl through setpriv under uid and gid 65534 and hands back the captured
 * result. The copy, and in a coverage build the counters, live in one mkdtemp folder that is
 * removed on the way out. Failures in the set-up or in setpriv put a reason in *skip.
 */
#include "as_nobody.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

run_result run_as_nobody(std::vector<std::string> args, std::string *skip) {
  char temp[] = "/tmp/vorl-as-nobody-XXXXXX";
  if (!mkdtemp(temp)) {
    *skip = std::string("no temporary folder for a copy of vorl: ") + strerror(errno);
    return {};
  }
  const std::string copy = std::string(temp) + "/vorl";
  std::error_code error;
  fs::copy_file(VORL_BINARY, copy, error);
  // mkdtemp makes the folder with mode 0700, so without the wider mode nobody could not reach the
  // copy.
  if (error || chmod(temp, 0755) != 0 || chmod(copy.c_str(), 0755) != 0) {
    *skip = "cannot copy vorl to " + copy + ": " + error.message();
    fs::remove_all(temp, error);
    return {};
  }
  run_request request;
  request.program = "/usr/bin/setpriv";
  request.argv = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--", "vorl"};
  request.argv.insert(request.argv.end(), args.begin(), args.end());
  request.env = {"LC_ALL=C", "PATH=" + std::string(temp) + ":/usr/bin:/bin"};
  // A coverage build's counters: nobody cannot write the build tree's, so
  // they are written in the folder and moved there afterwards.
  const std::string counters = new_coverage_counters_dir();
  const std::string counters_here = std::string(temp) + "/counters";
  if (!counters.empty()) {
    fs::create_directory(counters_here, error);
    chmod(counters_here.c_str(), 0777);
    // These entries include GCOV_PREFIX, so run_program adds no counters directory of its own.
    for (std::string &e : coverage_counters_environment(counters_here))
      request.env.push_back(std::move(e));
  }
  const run_result result = run_program(request);
  if (!counters.empty())
    fs::copy(counters_here, counters, fs::copy_options::recursive, error);
  fs::remove_all(temp, error);
  // 250 is what run_program's child exits with when execve fails; 127 counts only with setpriv's
  // own message, since vorl may end with 127 too.
  if (result.exited && result.status == 250)
    *skip = "setpriv cannot run vorl as nobody here";
  else if (result.exited && result.status == 127 && result.err.rfind("setpriv: ", 0) == 0)
    *skip = "setpriv cannot become nobody here: " + result.err.substr(0, result.err.find('\n'));
  return result;
}
