/* The least a plain C program can do that makes the same platform calls as
   vorl on its way to running a command: the locale, the message domain, an
   exit handler that closes the standard streams, the option scan with
   getopt_long, the conversion of the adjustment with strtol, one read and one
   write of the priority, and the exec. It is the floor that vorl's start-up
   is measured against, so it checks nothing it need not.
   Usage: minimal_start -n N COMMAND [ARG]... */

#include <errno.h>
#include <getopt.h>
#include <libintl.h>
#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

static void close_streams(void) {
  if (fclose(stdout) != 0 || fclose(stderr) != 0)
    _exit(1);
}

static const struct option options[] = {
    {"adjustment", required_argument, NULL, 'n'},
    {NULL, 0, NULL, 0},
};

int main(int argc, char **argv) {
  setlocale(LC_ALL, "");
  /* vorl's directory, which glibc copies unless it is its default. */
  bindtextdomain("galdrun", VORL_LOCALEDIR);
  textdomain("galdrun");
  atexit(close_streams);

  const char *text = "10";
  int c;
  opterr = 1;
  while ((c = getopt_long(argc, argv, "+n:", options, NULL)) == 'n')
    text = optarg;
  if (c == '?' || optind >= argc)
    return 1;
  errno = 0;
  long adjustment = strtol(text, NULL, 10);

  errno = 0;
  int vorlness = getpriority(PRIO_PROCESS, 0);
  setpriority(PRIO_PROCESS, 0, (int)(vorlness + adjustment));
  execvp(argv[optind], argv + optind);
  return 127;
}
