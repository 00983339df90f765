/* The least a program can do that starts up as vorl must and then runs a
   command: the locale, the message domain, an exit handler, one read and one
   write of the priority, the exec. It is the floor that vorl's start-up is
   measured against, so it does nothing else: no option scan and no checks.
   Usage: minimal_start COMMAND [ARG]... */

#include <libintl.h>
#include <locale.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

static void at_exit(void) {}

int main(int argc, char **argv) {
  setlocale(LC_ALL, "");
  bindtextdomain("galdrun", "/usr/share/locale");
  textdomain("galdrun");
  atexit(at_exit);
  if (argc < 2)
    return 1;
  int vorlness = getpriority(PRIO_PROCESS, 0);
  setpriority(PRIO_PROCESS, 0, vorlness + 0);
  execvp(argv[1], argv + 1);
  return 127;
}
