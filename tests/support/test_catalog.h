// Switches the calling process (a forked child: the change is for good) to
// the test message catalog that fixtures.cmake compiles into the
// build tree, so that lookups in the default domain find its translations.
#pragma once

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <libintl.h>
#include <unistd.h>

inline void use_test_catalog() {
  // LANGUAGE chooses the catalog; it is ignored in the C locale, so a UTF-8
  // locale of the test fixtures is selected.
  setenv("LANGUAGE", "xx", 1);
  setenv("LOCPATH", VORL_TEST_LOCPATH, 1);
  if (!setlocale(LC_ALL, "C.UTF-8")) {
    fputs("the test locale C.UTF-8 is missing\n", stderr);
    _exit(2);
  }
  bindtextdomain("vorl_test_catalog", TEST_CATALOG_DIR);
  textdomain("vorl_test_catalog");
}
