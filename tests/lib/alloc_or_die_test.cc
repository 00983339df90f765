// Checked allocation. Exhaustion is produced for real, in a child whose
// address space is limited to about what it already uses. The platform's
// malloc, realloc and calloc are linked through wrappers (--wrap) that record
// the sizes asked for and, on request, return null without asking: the only
// way to see that a request never reached the platform, or what happens when
// a zero-size request comes back null.

#include "alloc_or_die.h"
#include "failure_status.h"
#include "run_in_child.h"
#include "sanitizers.h"
#include "test_catalog.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <malloc.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

// Set by a test: the wrapped calls return null without asking the platform.
static bool platform_refuses = false;
// Set by a test: every realloc request is written to standard error.
static bool log_realloc = false;
// The size of the last malloc or realloc request. Either call may stand for
// the other: a compiler is free to turn realloc(nullptr, n) into malloc(n).
static size_t last_request_size = 0;

extern "C" {

void *__real_malloc(size_t size);
void *__real_realloc(void *block, size_t size);
void *__real_calloc(size_t count, size_t size);

void *__wrap_malloc(size_t size) {
  last_request_size = size;
  return platform_refuses ? nullptr : __real_malloc(size);
}

void *__wrap_realloc(void *block, size_t size) {
  last_request_size = size;
  if (log_realloc) {
    char line[64];
    const int n = snprintf(line, sizeof line, "realloc(%zu)\n", size);
    ssize_t ignored = write(2, line, static_cast<size_t>(n));
    (void)ignored;
  }
  return platform_refuses ? nullptr : __real_realloc(block, size);
}

void *__wrap_calloc(size_t count, size_t size) {
  return platform_refuses ? nullptr : __real_calloc(count, size);
}

} // extern "C"

// A refusal ends with the exit handlers of the program: what runs after them
// allocates for itself (a coverage build writes its counters then).
static const int refusal_ends_at_exit = atexit([] { platform_refuses = false; });

// The name error() puts before the message in every child below.
const char program_name[] = "alloc_test";
const std::string exhausted = std::string(program_name) + ": memory exhausted\n";

// A request that the limited child cannot serve, and the room it keeps for
// the diagnostic itself.
constexpr size_t big = size_t{32} << 20;
constexpr size_t headroom = size_t{8} << 20;

// Limits the address space to what the process maps now plus headroom, so
// that a request of big bytes fails in the platform.
static void limit_address_space() {
  long pages = 0;
  FILE *statm = fopen("/proc/self/statm", "r");
  if (!statm || fscanf(statm, "%ld", &pages) != 1)
    abort();
  fclose(statm);
  const rlim_t limit = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + headroom;
  const rlimit r = {limit, limit};
  if (setrlimit(RLIMIT_AS, &r) != 0)
    abort();
}

// A string of big bytes, made before the limit is set.
static char *big_string() {
  char *s = static_cast<char *>(malloc(big + 1));
  memset(s, 'x', big);
  s[big] = '\0';
  return s;
}

static void in_child_named() {
  program_invocation_name = const_cast<char *>(program_name);
}

static void report_exit_handler() {
  ssize_t ignored = write(2, "exit handler ran\n", 17);
  (void)ignored;
}

TEST(memory_exhausted_DeathTest, reports_and_exits_with_failure_status) {
  run_result result = run_in_child([] {
    in_child_named();
    memory_exhausted();
  });
  EXPECT_TRUE(result.exited) << describe(result);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, exhausted);
  EXPECT_EQ(result.out, "");

  result = run_in_child([] {
    in_child_named();
    failure_status = 7;
    memory_exhausted();
  });
  EXPECT_EQ(result.status, 7) << describe(result);
  EXPECT_EQ(result.err, exhausted);
}

TEST(memory_exhausted_DeathTest, exit_handlers_run_after_the_message) {
  run_result result = run_in_child([] {
    in_child_named();
    atexit(report_exit_handler);
    memory_exhausted();
  });
  EXPECT_EQ(result.status, 1) << describe(result);
  EXPECT_EQ(result.err, exhausted + "exit handler ran\n");
}

TEST(memory_exhausted_DeathTest, message_through_the_catalog) {
  run_result result = run_in_child([] {
    in_child_named();
    use_test_catalog();
    memory_exhausted();
  });
  EXPECT_EQ(result.status, 1) << describe(result);
  EXPECT_EQ(result.err, std::string(program_name) + ": kein Speicher mehr\n");
}

TEST(memory_exhausted_DeathTest, failure_status_zero_aborts) {
  run_result result = run_in_child([] {
    in_child_named();
    failure_status = 0;
    memory_exhausted();
  });
  EXPECT_FALSE(result.exited) << describe(result);
  EXPECT_EQ(result.signal, SIGABRT);
  EXPECT_EQ(result.err, exhausted);
}

TEST(alloc_or_die_DeathTest, each_function_dies_when_the_platform_runs_out) {
  if (runs_under_emulator())
    GTEST_SKIP() << "the emulator does not pass a limit on the address space on to the program";
  struct row {
    const char *name;
    std::function<void()> call;
  };
  const row rows[] = {
      {"alloc_or_die",
       [] {
         limit_address_space();
         alloc_or_die(big);
       }},
      {"realloc_or_die of a block",
       [] {
         void *block = malloc(16);
         limit_address_space();
         realloc_or_die(block, big);
       }},
      {"realloc_or_die of null",
       [] {
         limit_address_space();
         realloc_or_die(nullptr, big);
       }},
      {"grow_or_die of a block",
       [] {
         void *block = malloc(16);
         size_t size = big;
         limit_address_space();
         grow_or_die(block, &size);
       }},
      {"grow_or_die of null",
       [] {
         size_t size = big;
         limit_address_space();
         grow_or_die(nullptr, &size);
       }},
      {"zalloc_or_die",
       [] {
         limit_address_space();
         zalloc_or_die(big);
       }},
      {"calloc_or_die",
       [] {
         limit_address_space();
         calloc_or_die(big / 8, 8);
       }},
      // calloc refuses a product that does not fit, with no limit needed.
      {"calloc_or_die with an overflowing product", [] { calloc_or_die(SIZE_MAX / 2 + 2, 2); }},
      {"memdup_or_die",
       [] {
         char *source = big_string();
         limit_address_space();
         memdup_or_die(source, big);
       }},
      {"strdup_or_die",
       [] {
         char *source = big_string();
         limit_address_space();
         strdup_or_die(source);
       }},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.name);
    run_result result = run_in_child([&] {
      in_child_named();
      r.call();
    });
    EXPECT_TRUE(result.exited) << describe(result);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, exhausted);
  }
}

// Rows run in a child: a zero-size request must not end the process even
// when the platform hands back null, while calloc_or_die dies on any null.
TEST(alloc_or_die_DeathTest, zero_size_requests) {
  struct row {
    const char *name;
    bool refuse;
    std::function<void *()> call;
    bool dies;
  };
  const row rows[] = {
      {"alloc_or_die(0)", false, [] { return alloc_or_die(0); }, false},
      {"alloc_or_die(0), platform null", true, [] { return alloc_or_die(0); }, false},
      {"realloc_or_die(block, 0)", false, [] { return realloc_or_die(malloc(8), 0); }, false},
      {"realloc_or_die(null, 0), platform null", true, [] { return realloc_or_die(nullptr, 0); },
       false},
      {"zalloc_or_die(0), platform null", true, [] { return zalloc_or_die(0); }, false},
      {"memdup_or_die(source, 0), platform null", true, [] { return memdup_or_die("abc", 0); },
       false},
      {"calloc_or_die(0, 8)", false, [] { return calloc_or_die(0, 8); }, false},
      {"calloc_or_die(8, 0)", false, [] { return calloc_or_die(8, 0); }, false},
      {"calloc_or_die(0, 8), platform null", true, [] { return calloc_or_die(0, 8); }, true},
      {"calloc_or_die(8, 0), platform null", true, [] { return calloc_or_die(8, 0); }, true},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.name);
    run_result result = run_in_child([&] {
      in_child_named();
      void *block;
      {
        // Only the call under test is refused.
        platform_refuses = r.refuse;
        block = r.call();
        platform_refuses = false;
      }
      printf("returned %s\n", block ? "a block" : "null");
    });
    if (r.dies) {
      EXPECT_EQ(result.status, 1) << describe(result);
      EXPECT_EQ(result.err, exhausted);
      EXPECT_EQ(result.out, "");
    } else {
      EXPECT_EQ(result.status, child_body_returned) << describe(result);
      EXPECT_EQ(result.err, "");
      // A refused request can only have come back null.
      if (r.refuse) {
        EXPECT_EQ(result.out, "returned null\n");
      } else {
        EXPECT_NE(result.out.find("returned"), std::string::npos);
      }
    }
  }
}

TEST(alloc_or_die, realloc_of_a_block_to_zero_returns_what_the_platform_gives) {
  // This platform frees the block and returns null for a size of 0.
  EXPECT_EQ(realloc_or_die(malloc(8), 0), nullptr);
}

TEST(grow_or_die, first_size_and_growth_by_half_rounded_up) {
  struct row {
    bool null_block;
    size_t size;
    size_t grown;
  };
  const row rows[] = {
      {true, 0, 64}, {true, 10, 10},  {true, 1, 1},     {false, 1, 2},     {false, 2, 3},
      {false, 3, 5}, {false, 64, 96}, {false, 96, 144}, {false, 101, 152}, {false, 0, 0},
  };
  for (const row &r : rows) {
    SCOPED_TRACE((r.null_block ? "null block, size " : "block, size ") + std::to_string(r.size));
    void *block = r.null_block ? nullptr : malloc(r.size ? r.size : 1);
    size_t size = r.size;
    last_request_size = SIZE_MAX;
    void *grown = grow_or_die(block, &size);
    EXPECT_EQ(size, r.grown);
    EXPECT_EQ(last_request_size, r.grown);
    // The block must hold the size it claims.
    if (size == r.grown && r.grown != 0) {
      ASSERT_NE(grown, nullptr);
      EXPECT_GE(malloc_usable_size(grown), r.grown);
      memset(grown, 0, r.grown);
    }
    free(grown);
  }
}

TEST(grow_or_die, sizes_run_from_one) {
  size_t size = 1;
  char *block = static_cast<char *>(grow_or_die(nullptr, &size));
  ASSERT_EQ(size, 1u);
  block[0] = 'a';
  std::vector<size_t> sizes;
  for (int i = 0; i < 5; ++i) {
    block = static_cast<char *>(grow_or_die(block, &size));
    block[size - 1] = 'z';
    sizes.push_back(size);
  }
  EXPECT_EQ(sizes, (std::vector<size_t>{2, 3, 5, 8, 12}));
  // Growing keeps what the block held.
  EXPECT_EQ(block[0], 'a');
  free(block);
}

// At the limit grow_or_die gives up without asking the platform; just below
// it the request still fits in size_t, and the platform refuses it. The
// width of size_t picks the rows.
TEST(grow_or_die_DeathTest, growth_limit) {
  constexpr int size_bits = sizeof(size_t) * CHAR_BIT;
  struct row {
    int bits;
    unsigned long long size;
    std::string err;
  };
  const row rows[] = {
      {32, 0xAAAAAAAA, exhausted},
      {32, 0xAAAAAAA9, "realloc(4294967294)\n" + exhausted},
      {64, 0xAAAAAAAAAAAAAAAA, exhausted},
      {64, 0xAAAAAAAAAAAAAAA9, "realloc(18446744073709551614)\n" + exhausted},
  };
  int rows_run = 0;
  for (const row &r : rows) {
    if (r.bits != size_bits)
      continue;
    ++rows_run;
    SCOPED_TRACE(r.size);
    // AddressSanitizer's allocator announces the refused request itself.
    if (built_with_asan && r.err != exhausted)
      continue;
    run_result result = run_in_child([&] {
      in_child_named();
      size_t size = static_cast<size_t>(r.size);
      void *block = malloc(16);
      log_realloc = true;
      grow_or_die(block, &size);
    });
    EXPECT_EQ(result.status, 1) << describe(result);
    EXPECT_EQ(result.err, r.err);
  }
  EXPECT_EQ(rows_run, 2) << "no rows for a " << size_bits << "-bit size_t";
}

TEST(alloc_or_die, copies_and_zero_fill) {
  const char source[] = {'a', '\0', 'b', 'c'};
  char *copy = static_cast<char *>(memdup_or_die(source, sizeof source));
  EXPECT_EQ(std::string(copy, sizeof source), std::string(source, sizeof source));
  free(copy);

  // Freed just before, the block is likely handed out again with its old bytes.
  free(memset(malloc(100), 0xAA, 100));
  unsigned char *zeros = static_cast<unsigned char *>(zalloc_or_die(100));
  for (int i = 0; i < 100; ++i)
    ASSERT_EQ(zeros[i], 0) << "byte " << i;
  free(zeros);

  char *text = strdup_or_die("vorl");
  EXPECT_STREQ(text, "vorl");
  EXPECT_EQ(last_request_size, 5u);
  free(text);
}

TEST(alloc_or_die, strdup_of_the_empty_string_is_one_nul) {
  last_request_size = 0;
  char *copy = strdup_or_die("");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(last_request_size, 1u);
  EXPECT_EQ(copy[0], '\0');
  free(copy);
}
