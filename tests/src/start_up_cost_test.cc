// The cost of starting a command through vorl, as instructions counted by
// callgrind from the first instruction of the dynamic loader up to the call
// of execve: vorl -n 0 true beside two peers run the same way, the minimal
// program of tests/support/minimal_start.c (the same platform calls, no
// checks) and env true; and the allocations vorl makes up to the exec,
// beside the minimal program's, as memcheck traces them. Counts, not times:
// the verdict is the same on a loaded machine and from run to run.
//
// Every program runs with the environment PATH=/usr/bin LC_ALL=<locale>
// alone, so that all three see the same locale, search path and
// environment size. A debug build counts a few dozen instructions more than
// the optimised one (its own code is not optimised); nearly everything
// before the exec is the loader's and the C library's, so the same bounds
// hold for both.

#include "run_program.h"
#include "sanitizers.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

const std::string valgrind = "/usr/bin/valgrind";
const std::string readelf = "/usr/bin/readelf";
const fs::path scratch = fs::path(VORL_TEST_BINARY_DIR) / "start_up_cost";

// How much more than each peer vorl may cost.
struct bounds {
  double over_minimal;
  double over_env;
};

// Bound lazily, a program binds on its first call only the functions it
// calls, as the peers do: vorl may cost 5% more than the minimal program and
// no more than env.
constexpr bounds bound_lazily = {1.05, 1.00};

// Bound at load (BIND_NOW, for full RELRO), the loader binds every function
// a program imports before main, and vorl imports more than twice as many as
// the minimal program: the bounds leave a little room over what that costs
// in the C locale, where the rest costs least.
constexpr bounds bound_at_load = {1.19, 1.15};

// The environment of every measured run. The C.UTF-8 locale of the system
// is used where it is installed (Debian's C library ships it), the one
// compiled into the build tree otherwise.
static std::vector<std::string> measured_env(const std::string &locale) {
  std::vector<std::string> env = {"PATH=/usr/bin", "LC_ALL=" + locale};
  if (locale == "C.UTF-8" && access("/usr/lib/locale/C.utf8/LC_CTYPE", R_OK) != 0)
    env.push_back("LOCPATH=" VORL_TEST_LOCPATH);
  return env;
}

struct count {
  long instructions = 0;
  run_result run;
};

// Runs argv under valgrind with the tool options given, which write their
// output into dir, made afresh.
static run_result run_under_valgrind(const fs::path &dir, const std::string &locale,
                                     const std::vector<std::string> &tool_options,
                                     const std::vector<std::string> &argv) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  run_request request;
  request.program = valgrind;
  request.argv = {"valgrind", "-q"};
  request.argv.insert(request.argv.end(), tool_options.begin(), tool_options.end());
  request.argv.insert(request.argv.end(), argv.begin(), argv.end());
  request.env = measured_env(locale);
  request.timeout_seconds = 120;
  return run_program(request);
}

// The instructions that argv runs up to its exec. Callgrind writes one
// profile before each execve; the sum is everything up to the one that
// succeeds (with PATH=/usr/bin there is one).
static count instructions_before_exec(const std::string &tag, const std::string &locale,
                                      const std::vector<std::string> &argv) {
  const fs::path dir = scratch / tag;
  count result;
  result.run = run_under_valgrind(dir, locale,
                                  {"--tool=callgrind", "--dump-before=execve",
                                   "--callgrind-out-file=" + (dir / "callgrind.%p").string()},
                                  argv);
  for (const auto &entry : fs::directory_iterator(dir)) {
    std::ifstream profile(entry.path());
    for (std::string line; std::getline(profile, line);)
      if (line.rfind("summary:", 0) == 0)
        result.instructions += std::stol(line.substr(8));
  }
  return result;
}

// The calls of the allocation functions that argv makes up to its exec, as
// memcheck traces them, one a line ("--PID-- malloc(32) = 0x..."). The trace
// ends at the exec: valgrind leaves the new program to run on its own.
static long allocations_before_exec(const std::string &tag, const std::string &locale,
                                    const std::vector<std::string> &argv) {
  const fs::path dir = scratch / tag;
  const fs::path log = dir / "trace";
  const run_result run = run_under_valgrind(
      dir, locale, {"--tool=memcheck", "--trace-malloc=yes", "--log-file=" + log.string()}, argv);
  EXPECT_TRUE(run.exited && run.status == 0) << describe(run);
  static const std::regex allocation("^--[0-9]+-- (malloc|calloc|realloc|memalign|"
                                     "posix_memalign|aligned_alloc|valloc)\\(");
  long calls = 0;
  std::ifstream trace(log);
  for (std::string line; std::getline(trace, line);)
    calls += std::regex_search(line, allocation);
  return calls;
}

static std::string command_output(const std::string &command) {
  std::string text;
  FILE *pipe = popen(command.c_str(), "r");
  if (!pipe)
    return text;
  char chunk[4096];
  for (size_t n; (n = fread(chunk, 1, sizeof chunk, pipe)) > 0;)
    text.append(chunk, n);
  pclose(pipe);
  return text;
}

// What of a binary's make-up decides the loader's work: its type (a
// position-independent executable or not), its dynamic flags (BIND_NOW and
// the like) and whether it has a read-only-after-relocation segment.
static std::string loader_facts(const std::string &binary) {
  std::istringstream lines(command_output(readelf + " -W -h -d -l " + binary));
  std::string facts;
  for (std::string line; std::getline(lines, line);) {
    if (line.find("GNU_RELRO") != std::string::npos)
      facts += "GNU_RELRO\n";
    else if (line.find("Type:") != std::string::npos || line.find("(FLAGS") != std::string::npos ||
             line.find("(BIND_NOW)") != std::string::npos)
      facts += line.substr(line.find_first_not_of(' ')) + "\n";
  }
  return facts;
}

// The minimal program is only a fair floor when the loader treats it as it
// treats vorl.
TEST(start_up_cost, minimal_program_is_built_as_vorl_is) {
  if (access(readelf.c_str(), X_OK) != 0)
    GTEST_SKIP() << "readelf is not installed";
  const std::string facts = loader_facts(VORL_BINARY);
  EXPECT_NE(facts.find("Type:"), std::string::npos) << facts;
  EXPECT_EQ(loader_facts(VORL_MINIMAL_START), facts);
}

// vorl -n 0 true against the minimal program (linked as vorl is) and env
// true, in C and in C.UTF-8, each held to the bounds. The profiles go under
// scratch/case, as CTest runs the cases side by side.
static void compare_start_up(const std::string &vorl_binary, const std::string &minimal_binary,
                             const bounds &limit, const std::string &case_name) {
  long minimal_in_c = 0;
  for (const std::string locale : {"C", "C.UTF-8"}) {
    SCOPED_TRACE("LC_ALL=" + locale);
    const count vorl = instructions_before_exec(case_name + "/vorl." + locale, locale,
                                                {vorl_binary, "-n", "0", "true"});
    const count minimal = instructions_before_exec(case_name + "/minimal." + locale, locale,
                                                   {minimal_binary, "-n", "0", "true"});
    const count env =
        instructions_before_exec(case_name + "/env." + locale, locale, {"/usr/bin/env", "true"});
    for (const count *c : {&vorl, &minimal, &env}) {
      ASSERT_TRUE(c->run.exited && c->run.status == 0) << describe(c->run);
      ASSERT_GT(c->instructions, 0) << "no profile written";
    }
    const double over_minimal = static_cast<double>(vorl.instructions) / minimal.instructions;
    const double over_env = static_cast<double>(vorl.instructions) / env.instructions;
    std::printf("%s, LC_ALL=%s: vorl %ld, minimal %ld, env %ld; vorl/minimal %.3f, vorl/env %.3f\n",
                vorl_binary.c_str(), locale.c_str(), vorl.instructions, minimal.instructions,
                env.instructions, over_minimal, over_env);
    EXPECT_LE(over_minimal, limit.over_minimal)
        << vorl.instructions << " instructions against " << minimal.instructions;
    // A cross build's vorl runs on another C library and loader than env,
    // which is this machine's own: only the minimal program is its peer.
    if (!cross_compiled()) {
      EXPECT_LE(over_env, limit.over_env)
          << vorl.instructions << " instructions against " << env.instructions;
    }
    // Loading a locale with a character set of its own costs far more than
    // the C locale: equal counts would mean the locale was never found.
    if (locale == "C")
      minimal_in_c = minimal.instructions;
    else
      EXPECT_GT(minimal.instructions, minimal_in_c + 10000) << "the locale was not loaded";
  }
}

static std::string why_not_counted() {
  if (built_with_asan)
    return "AddressSanitizer's runtime sets up its shadow memory and interceptors "
           "before main: the counts say nothing of the build that ships";
  if (built_with_coverage())
    return "the coverage counters are counted and written before the exec: the counts say "
           "nothing of the build that ships";
  if (access(valgrind.c_str(), X_OK) != 0)
    return "valgrind is not installed";
  if (runs_under_emulator())
    return "valgrind runs this machine's programs only, not the emulated target's";
  return "";
}

// The binary that ships, with the bounds of the way it is bound.
TEST(start_up_cost, instructions_before_the_exec) {
  if (const std::string why = why_not_counted(); !why.empty())
    GTEST_SKIP() << why;
  const bool bound_now = loader_facts(VORL_BINARY).find("NOW") != std::string::npos;
  compare_start_up(VORL_BINARY, VORL_MINIMAL_START, bound_now ? bound_at_load : bound_lazily,
                   "shipped");
}

// The same program bound lazily, like its peers: the tight bounds, whatever
// the shipped binary's binding.
TEST(start_up_cost, instructions_before_the_exec_bound_lazily) {
  if (const std::string why = why_not_counted(); !why.empty())
    GTEST_SKIP() << why;
  for (const char *binary : {VORL_LAZY_BINDING, VORL_MINIMAL_START_LAZY_BINDING})
    ASSERT_EQ(loader_facts(binary).find("NOW"), std::string::npos) << binary << " is bound at load";
  compare_start_up(VORL_LAZY_BINDING, VORL_MINIMAL_START_LAZY_BINDING, bound_lazily, "lazy");
}

// Before its exec vorl allocates only what the platform's locale and
// message-domain set-up allocate, as the minimal program does: its own
// scan, parsing and checks allocate nothing.
TEST(start_up_cost, allocations_before_the_exec) {
  if (const std::string why = why_not_counted(); !why.empty())
    GTEST_SKIP() << why;
  for (const std::string locale : {"C", "C.UTF-8"}) {
    SCOPED_TRACE("LC_ALL=" + locale);
    const long vorl = allocations_before_exec("allocations/vorl." + locale, locale,
                                              {VORL_BINARY, "-n", "0", "true"});
    const long minimal = allocations_before_exec("allocations/minimal." + locale, locale,
                                                 {VORL_MINIMAL_START, "-n", "0", "true"});
    std::printf("LC_ALL=%s: allocations before the exec: vorl %ld, minimal %ld\n", locale.c_str(),
                vorl, minimal);
    // The platform's set-up allocates in every locale: none traced would
    // mean the trace was never read.
    EXPECT_GT(minimal, 0) << "no allocation traced";
    EXPECT_LE(vorl, minimal);
  }
}
