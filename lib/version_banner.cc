#include "version_banner.h"

#include "config.h"
#include "translate.h"

#include <stdlib.h>

static constexpr bool holds_percent(const char *text) {
  for (; *text; ++text)
    if (*text == '%')
      return true;
  return false;
}

// The rights holder is spelled into the notice's format.
static_assert(!holds_percent(VORL_COPYRIGHT_HOLDER), "the copyright holder must not contain '%'");

// The format of the "Written by" line for count names (count >= 1); from
// ten names on, nine are printed and "and others." ends the line.
static const char *written_by_format(size_t count) {
  switch (count) {
  case 1:
    // TRANSLATORS: %s is the author's name.
    return translate("Written by %s.\n");
  case 2:
    // TRANSLATORS: each %s is an author's name; keep them in this order.
    return translate("Written by %s and %s.\n");
  case 3:
    // TRANSLATORS: each %s is an author's name; keep them in this order.
    return translate("Written by %s, %s, and %s.\n");
  case 4:
    // TRANSLATORS: each %s is an author's name; keep them in this order.
    return translate("Written by %s, %s, %s,\nand %s.\n");
  case 5:
    // TRANSLATORS: each %s is an author's name; keep them in this order.
    return translate("Written by %s, %s, %s,\n%s, and %s.\n");
  case 6:
    // TRANSLATORS: each %s is an author's name; keep them in this order.
    return translate("Written by %s, %s, %s,\n%s, %s, and %s.\n");
  case 7:
    // TRANSLATORS: each %s is an author's name; keep them in this order.
    return translate("Written by %s, %s, %s,\n%s, %s, %s, and %s.\n");
  case 8:
    // TRANSLATORS: each %s is an author's name; keep them in this order.
    return translate("Written by %s, %s, %s,\n%s, %s, %s, %s,\nand %s.\n");
  case 9:
    // TRANSLATORS: each %s is an author's name; keep them in this order.
    return translate("Written by %s, %s, %s,\n%s, %s, %s, %s,\n%s, and %s.\n");
  default:
    // TRANSLATORS: each %s is an author's name; keep them in this order.
    return translate("Written by %s, %s, %s,\n%s, %s, %s, %s,\n%s, %s, and others.\n");
  }
}

void version_banner_va(FILE *stream, const char *command_name, const char *package,
                       const char *version, va_list authors) {
  constexpr size_t printed_names_max = 9;
  const char *names[printed_names_max] = {};
  size_t count = 0;
  {
    va_list counting;
    va_copy(counting, authors);
    while (const char *name = va_arg(counting, const char *)) {
      if (count < printed_names_max)
        names[count] = name;
      ++count;
    }
    va_end(counting);
  }

  if (command_name)
    fprintf(stream, "%s (%s) %s\n", command_name, package, version);
  else
    fprintf(stream, "%s %s\n", package, version);

  // TRANSLATORS: the copyright sign; the sign U+00A9 where your character set has it.
  fprintf(stream, "Copyright %s " VORL_COPYRIGHT_YEAR " " VORL_COPYRIGHT_HOLDER, translate("(C)"));

  // TRANSLATORS: printed as it stands, not a format.  Keep the newline at the
  // start and the blank line at the end.
  fputs_unlocked(translate("\n"
                           "This is free software under the MIT License: you may use, copy,\n"
                           "modify and redistribute it, provided that the copyright notice and\n"
                           "this permission notice are kept.  There is NO WARRANTY, to the\n"
                           "extent permitted by law.\n"
                           "\n"),
                 stream);

  if (count == 0)
    abort();
  fprintf(stream, written_by_format(count), names[0], names[1], names[2], names[3], names[4],
          names[5], names[6], names[7], names[8]);
}

void version_banner(FILE *stream, const char *command_name, const char *package,
                    const char *version, ...) {
  va_list authors;
  va_start(authors, version);
  version_banner_va(stream, command_name, package, version, authors);
  va_end(authors);
}
