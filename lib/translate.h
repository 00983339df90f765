// Message lookup: every text a user reads passes through here, keyed by its
// English wording, in the message domain the program selected.
#pragma once

#include <libintl.h>
#include <locale.h>

#if defined(__has_attribute)
#if __has_attribute(format_arg)
// A format's translation takes the arguments of the English one: the
// compiler checks the English format against them.
#define VORL_FORMAT_ARG(index) __attribute__((format_arg(index)))
#endif
#endif
#ifndef VORL_FORMAT_ARG
#define VORL_FORMAT_ARG(index)
#endif

// The catalog's translation of key, or key itself when there is none.
// Leaves errno as it found it.
VORL_FORMAT_ARG(1) inline const char *translate(const char *key) {
  return dcgettext(nullptr, key, LC_MESSAGES);
}
