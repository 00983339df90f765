// Fuzzes xstrtol with random text, bases and suffix lists. Each outcome is
// checked against what strtol itself reads from the same text and against
// the scaling redone in a wider integer type.
//
// Input: byte 0 selects the list (bits 0-1: 0 null, 1 empty, 2 the listed
// letters, 3 the listed letters and "0") and the base (byte 0 >> 2, mod 37);
// with a list, the letters run up to the first newline; the rest, up to a
// NUL, is the text.

#include "xstrtol.h"

#include <errno.h>
#include <limits.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <string>

namespace {

void check(bool condition, const char *what) {
  if (!condition) {
    fprintf(stderr, "xstrtol_fuzz: %s\n", what);
    abort();
  }
}

// The power of the unit base that a letter stands for, 0 for the fixed
// factors, -1 for a character that is no suffix letter.
int power_of(char letter) {
  switch (letter) {
  case 'b':
  case 'B':
  case 'c':
  case 'w':
    return 0;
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
    return -1;
  }
}

int fixed_factor(char letter) {
  switch (letter) {
  case 'b':
    return 512;
  case 'B':
    return 1024;
  case 'w':
    return 2;
  default:
    return 1;
  }
}

// value times factor^power in 128 bits; *fits tells whether it lies in the
// range of long. Past that range the product only grows, so the loop stops.
long scaled(long value, __int128 factor, int power, bool *fits) {
  __int128 product = value;
  *fits = true;
  for (int i = 0; i < power; ++i) {
    product *= factor;
    if (product > LONG_MAX || product < LONG_MIN) {
      *fits = false;
      return product > 0 ? LONG_MAX : LONG_MIN;
    }
  }
  return static_cast<long>(product);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0)
    return 0;
  const int mode = data[0] & 3;
  const int base = (data[0] >> 2) % 37;
  size_t at = 1;
  std::string list;
  if (mode >= 2) {
    while (at < size && data[at] != '\n') {
      if (data[at] != '\0')
        list += static_cast<char>(data[at]);
      ++at;
    }
    ++at;
    if (mode == 3)
      list += '0';
  }
  std::string text;
  for (; at < size && data[at] != '\0'; ++at)
    text += static_cast<char>(data[at]);
  const char *suffixes = mode == 0 ? nullptr : list.c_str();
  const char *start = text.c_str();

  constexpr long untouched = 0x5a5a5a5aL;
  long value = untouched;
  char *end = nullptr;
  const strtol_result result = xstrtol(start, &end, base, &value, suffixes);

  check(result == strtol_ok || result == strtol_overflow || result == strtol_bad_suffix ||
            result == strtol_bad_suffix_overflow || result == strtol_invalid,
        "result is none of the five codes");
  check(end != nullptr && start <= end && end <= start + text.size(), "end_out outside the text");

  // The same text read by strtol alone: the digits and where they stop.
  errno = 0;
  char *digits_end;
  const long raw = strtol(start, &digits_end, base);
  if (errno == EINVAL)
    digits_end = const_cast<char *>(start);
  const bool raw_overflow = errno == ERANGE;
  const bool no_digits = digits_end == start;
  const bool raw_failed = !no_digits && errno != 0 && !raw_overflow;

  const bool lone_suffix = no_digits && suffixes && *start && strchr(suffixes, *start);
  if (result == strtol_invalid) {
    check(value == untouched, "strtol_invalid wrote the value");
    check((no_digits && !lone_suffix) || raw_failed, "strtol_invalid for a readable number");
    return 0;
  }
  check(!(no_digits && !lone_suffix) && !raw_failed, "a text without a number was accepted");

  const long unscaled = no_digits ? 1 : raw;
  const bool bad_suffix = (result & strtol_bad_suffix) != 0;
  const bool overflow = (result & strtol_overflow) != 0;
  check(bad_suffix == (suffixes && *end != '\0'), "bad-suffix flag disagrees with the rest");

  if (!suffixes) {
    check(end == digits_end, "with no list, end_out must stop after the digits");
    check(value == raw && overflow == raw_overflow, "with no list, the value is strtol's");
    return 0;
  }

  const char letter = *digits_end;
  const bool takes_suffix = letter != '\0' && strchr(suffixes, letter) && power_of(letter) >= 0;
  if (!takes_suffix) {
    check(end == digits_end, "end_out moved without a suffix");
    check(value == unscaled && overflow == raw_overflow, "a value changed without a suffix");
    return 0;
  }

  // The suffix length and unit base follow the characters after the letter.
  size_t length = 1;
  int unit = 1024;
  if (strchr(suffixes, '0')) {
    if (digits_end[1] == 'B' || digits_end[1] == 'D') {
      length = 2;
      unit = 1000;
    } else if (digits_end[1] == 'i' && digits_end[2] == 'B') {
      length = 3;
    }
  }
  check(end == digits_end + length, "end_out is not just behind the suffix");

  bool fits;
  const int power = power_of(letter);
  const long expected = power == 0 ? scaled(unscaled, fixed_factor(letter), 1, &fits)
                                   : scaled(unscaled, unit, power, &fits);
  check(value == expected, "scaled value differs from the wide product");
  check(overflow == (raw_overflow || !fits), "overflow flag differs from the wide product");
  return 0;
}
