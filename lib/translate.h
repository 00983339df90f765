// Message lookup: every text a user reads passes through here, keyed by its
// English wording, in the message domain the program selected.
#pragma once

#include <libintl.h>
#include <locale.h>

// The catalog's translation of key, or key itself when there is none.
// Leaves errno as it found it.
inline const char *translate(const char *key) {
  return dcgettext(nullptr, key, LC_MESSAGES);
}
