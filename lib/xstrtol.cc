// The base check guards against a caller's programming error and must stay
// in release builds, which define NDEBUG.
#undef NDEBUG

#include "xstrtol.h"

#include <assert.h>
#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>

// Multiplies value by factor in place, saturating at the limits of long.
// Returns 1 on overflow, else 0.
static int saturating_scale(long *value, int factor) {
  if (*value < LONG_MIN / factor) {
    *value = LONG_MIN;
    return 1;
  }
  if (*value > LONG_MAX / factor) {
    *value = LONG_MAX;
    return 1;
  }
  *value *= factor;
  return 0;
}

static int saturating_scale_power(long *value, int base, int count) {
  int overflow = 0;
  while (count-- > 0)
    overflow |= saturating_scale(value, base);
  return overflow;
}

// The power of the unit base that a power letter stands for, or 0.
static int suffix_power(char letter) {
  switch (letter) {
  case 'k':
  case 'K':
    return 1;
  case 'm':
  case 'M':
    return 2;
  case 'g':
  case 'G':
    return 3;
  case 't':
  case 'T':
    return 4;
  case 'P':
    return 5;
  case 'E':
    return 6;
  case 'Z':
    return 7;
  case 'Y':
    return 8;
  default:
    return 0;
  }
}

static strtol_result with_flags(int result) {
  return static_cast<strtol_result>(result);
}

strtol_result xstrtol(const char *text, char **end_out, int strtol_base, long *value_out,
                      const char *accepted_suffixes) {
  // A caller's fault, not the input's: checked in every build, NDEBUG or not.
  assert(0 <= strtol_base && strtol_base <= 36);

  char *local_end = nullptr;
  char **end = end_out ? end_out : &local_end;

  errno = 0;
  long value = strtol(text, end, strtol_base);
  // A base that strtol refuses (1) reads nothing; the end it leaves is not
  // to be trusted (glibc does not set it at all).
  if (errno == EINVAL)
    *end = const_cast<char *>(text);
  int result = strtol_ok;

  if (*end == text) {
    // No digits: a lone accepted suffix letter counts one unit.
    if (!accepted_suffixes || !*text || !strchr(accepted_suffixes, *text))
      return strtol_invalid;
    value = 1;
  } else if (errno == ERANGE) {
    result = strtol_overflow;
  } else if (errno != 0) {
    return strtol_invalid;
  }

  if (!accepted_suffixes) {
    *value_out = value;
    return with_flags(result);
  }

  char suffix = **end;
  if (suffix == '\0') {
    *value_out = value;
    return with_flags(result);
  }
  if (!strchr(accepted_suffixes, suffix)) {
    *value_out = value;
    return with_flags(result | strtol_bad_suffix);
  }

  int unit_base = 1024;
  int suffix_length = 1;
  if (strchr(accepted_suffixes, '0')) {
    switch ((*end)[1]) {
    case 'B':
    case 'D':
      unit_base = 1000;
      suffix_length = 2;
      break;
    case 'i':
      if ((*end)[2] == 'B')
        suffix_length = 3;
      break;
    default:
      break;
    }
  }

  int overflow = 0;
  switch (suffix) {
  case 'b':
    overflow = saturating_scale(&value, 512);
    break;
  case 'B':
    overflow = saturating_scale(&value, 1024);
    break;
  case 'c':
    break;
  case 'w':
    overflow = saturating_scale(&value, 2);
    break;
  default: {
    int power = suffix_power(suffix);
    if (power == 0) {
      *value_out = value;
      return with_flags(result | strtol_bad_suffix);
    }
    overflow = saturating_scale_power(&value, unit_base, power);
    break;
  }
  }
  result |= overflow;

  *end += suffix_length;
  if (**end != '\0')
    result |= strtol_bad_suffix;
  *value_out = value;
  return with_flags(result);
}
