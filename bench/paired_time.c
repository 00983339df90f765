/* Paired wall-time runs: runs each command once per round, in an order that
   rotates from round to round, so that a change in the machine's load during
   the run weighs on every command alike, and compares the commands round by
   round. Each command is one argument, split at spaces and run without a
   shell, with its standard output on /dev/null.

   Usage: paired_time ROUNDS COMMAND...

   Prints, tab-separated, one line per command:
     time INDEX MEDIAN_NS P25_NS P75_NS MAXRSS_KB COMMAND
   where MAXRSS_KB is the median peak resident size of the child over a few
   separate runs (which covers both images when it execs), and one line per
   ordered pair:
     ratio I J MEDIAN P25 P75
   of the per-round ratios of the time of command I to that of command J. */

#define _GNU_SOURCE
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

extern char **environ;

enum { max_commands = 8, max_words = 16, rss_runs = 11 };

static int compare_doubles(const void *a, const void *b) {
  const double x = *(const double *)a, y = *(const double *)b;
  return (x > y) - (x < y);
}

/* The value at fraction q of the sorted copy of values. */
static double quantile(const double *values, size_t count, double q, double *scratch) {
  memcpy(scratch, values, count * sizeof *values);
  qsort(scratch, count, sizeof *scratch, compare_doubles);
  return scratch[(size_t)(q * (double)(count - 1) + 0.5)];
}

static double now_ns(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec * 1e9 + (double)t.tv_nsec;
}

static void wait_for_success(pid_t pid, const char *name, struct rusage *usage) {
  int status;
  if (wait4(pid, &status, 0, usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fprintf(stderr, "%s: did not succeed\n", name);
    exit(1);
  }
}

/* Runs one command to its end and returns its wall time. The child is
   spawned without copying this process, so the time is the command's. */
static double run_once(char *const *words, const posix_spawn_file_actions_t *actions) {
  const double start = now_ns();
  pid_t pid;
  if (posix_spawnp(&pid, words[0], actions, NULL, words, environ) != 0) {
    perror(words[0]);
    exit(1);
  }
  struct rusage usage;
  wait_for_success(pid, words[0], &usage);
  return now_ns() - start;
}

/* Runs one command to its end and returns its peak resident size. A child
   spawned in this process's memory would report this process's peak, so
   this one is forked: it starts from this small process's own pages. */
static double peak_resident_kb(char *const *words) {
  const pid_t pid = fork();
  if (pid < 0) {
    perror("fork");
    exit(1);
  }
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    execvp(words[0], words);
    _exit(127);
  }
  struct rusage usage;
  wait_for_success(pid, words[0], &usage);
  return (double)usage.ru_maxrss;
}

int main(int argc, char **argv) {
  if (argc < 3 || argc - 2 > max_commands) {
    fprintf(stderr, "usage: paired_time ROUNDS COMMAND...\n");
    return 2;
  }
  const long rounds = strtol(argv[1], NULL, 10);
  const int count = argc - 2;
  if (rounds < 1) {
    fprintf(stderr, "paired_time: ROUNDS must be positive\n");
    return 2;
  }

  char *words[max_commands][max_words + 1];
  for (int c = 0; c < count; ++c) {
    char *text = strdup(argv[2 + c]);
    int n = 0;
    for (char *word = strtok(text, " "); word && n < max_words; word = strtok(NULL, " "))
      words[c][n++] = word;
    words[c][n] = NULL;
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);

  double *times[max_commands];
  double *maxrss[max_commands];
  for (int c = 0; c < count; ++c) {
    times[c] = calloc((size_t)rounds, sizeof(double));
    maxrss[c] = calloc(rss_runs, sizeof(double));
  }
  double *scratch = calloc((size_t)rounds + rss_runs, sizeof(double));
  double *ratios = calloc((size_t)rounds, sizeof(double));

  /* Warm-up rounds bring the binaries and the locale files into the page
     cache; they are not counted. */
  const long warmup = rounds / 10 + 1;
  for (long r = -warmup; r < rounds; ++r) {
    for (int k = 0; k < count; ++k) {
      const int c = (int)(((r < 0 ? -r : r) + k) % count);
      const double t = run_once(words[c], &actions);
      if (r >= 0)
        times[c][r] = t;
    }
  }
  for (int c = 0; c < count; ++c)
    for (long r = 0; r < rss_runs; ++r)
      maxrss[c][r] = peak_resident_kb(words[c]);

  for (int c = 0; c < count; ++c)
    printf("time\t%d\t%.0f\t%.0f\t%.0f\t%.0f\t%s\n", c,
           quantile(times[c], (size_t)rounds, 0.5, scratch),
           quantile(times[c], (size_t)rounds, 0.25, scratch),
           quantile(times[c], (size_t)rounds, 0.75, scratch),
           quantile(maxrss[c], rss_runs, 0.5, scratch), argv[2 + c]);
  for (int i = 0; i < count; ++i)
    for (int j = 0; j < count; ++j) {
      if (i == j)
        continue;
      for (long r = 0; r < rounds; ++r)
        ratios[r] = times[i][r] / times[j][r];
      printf("ratio\t%d\t%d\t%.4f\t%.4f\t%.4f\n", i, j,
             quantile(ratios, (size_t)rounds, 0.5, scratch),
             quantile(ratios, (size_t)rounds, 0.25, scratch),
             quantile(ratios, (size_t)rounds, 0.75, scratch));
    }
  return 0;
}
