// Fuzzes xstrtol with random text, bases and suffix lists, against an
// oracle of its own: the digits as strtol alone reads them; the suffix as
// the forms a user writes (K, KiB, kB, ...) matched longest first; its
// factor as a power of the unit base multiplied out in a loop, or a block
// size; and the product taken exactly in 128 bits, where a value out of the
// range of long must be flagged and saturated. Beside that, properties that
// need no table at all: a power letter reads the same in either case, a
// larger number never scales to a smaller value, and what follows the
// suffix never changes the value.
//
// Input: byte 0 selects the list (bits 0-1: 0 null, 1 empty, 2 the listed
// letters, 3 the listed letters and "0") and the base (byte 0 >> 2, mod 37);
// with a list, the letters run up to the first newline; the rest, up to a
// NUL, is the text.

#include "xstrtol.h"

#include <ctype.h>
#include <errno.h>
#include <limits.h>
#include <stdint.h>
#include <stdio.h>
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

// The prefixes of the powers of the unit base, in order: the n-th stands
// for the base to the power n. Only the first four have a lower-case form.
constexpr char power_letters[] = "KMGTPEZY";
constexpr size_t lower_case_powers = 4;

// The power of the unit base that a letter stands for, 0 for none.
int power_of(char letter) {
  const char upper = static_cast<char>(toupper(static_cast<unsigned char>(letter)));
  const char *at = strchr(power_letters, upper);
  if (letter == '\0' || !at)
    return 0;
  const size_t n = static_cast<size_t>(at - power_letters) + 1;
  return letter == upper || n <= lower_case_powers ? static_cast<int>(n) : 0;
}

// The letters that stand for a size of their own: 512-byte blocks,
// kibibytes, characters (bytes) and two-byte words; 0 for any other.
int block_size(char letter) {
  switch (letter) {
  case 'b':
    return 512;
  case 'B':
    return 1024;
  case 'c':
    return 1;
  case 'w':
    return 2;
  default:
    return 0;
  }
}

__int128 power(__int128 base, int n) {
  __int128 product = 1;
  for (int i = 0; i < n; ++i)
    product *= base;
  return product;
}

struct suffix_reading {
  size_t length = 0; // characters the suffix takes, 0 for no suffix letter
  __int128 factor = 1;
};

// The suffix at text, as the longest form of it there: with decimal forms
// switched on, letter + "iB" (binary), letter + "B" or "D" (decimal), else
// the letter alone (binary). A block letter takes the same forms, its size
// unchanged.
suffix_reading read_suffix(const char *text, bool decimal_forms) {
  suffix_reading reading;
  const char letter = text[0];
  const int n = power_of(letter);
  const int block = block_size(letter);
  if (n == 0 && block == 0)
    return reading;
  __int128 unit = 1024;
  reading.length = 1;
  if (decimal_forms) {
    const std::string after(text + 1, strnlen(text + 1, 2));
    if (after == "iB") {
      reading.length = 3;
    } else if (!after.empty() && (after[0] == 'B' || after[0] == 'D')) {
      reading.length = 2;
      unit = 1000;
    }
  }
  reading.factor = n ? power(unit, n) : block;
  return reading;
}

// value times factor, exact; *out_of_range tells whether it leaves long's
// range, and the result is then the limit on its side.
long exact_product(long value, __int128 factor, bool *out_of_range) {
  *out_of_range = false;
  if (value == 0)
    return 0;
  const __int128 product = factor > LONG_MAX ? (value > 0 ? factor : -factor) : value * factor;
  if (product > LONG_MAX || product < LONG_MIN) {
    *out_of_range = true;
    return value > 0 ? LONG_MAX : LONG_MIN;
  }
  return static_cast<long>(product);
}

struct parsed {
  strtol_result result;
  long value;
  size_t end;
};

parsed parse(const std::string &text, int base, const char *suffixes) {
  parsed p{strtol_ok, 0, 0};
  char *end = nullptr;
  p.result = xstrtol(text.c_str(), &end, base, &p.value, suffixes);
  p.end = static_cast<size_t>(end - text.c_str());
  return p;
}

// The properties of a decimal number n with the suffix text (the suffix and
// whatever follows it) that hold whatever the factor: the other case of a
// power letter reads the same; n + 1 never gives less; the suffix alone,
// without what follows, gives the same value.
void check_without_table(long n, const std::string &suffix_text, size_t length,
                         const char *suffixes, const parsed &first) {
  const std::string digits = std::to_string(n);
  const char letter = suffix_text[0];
  const char other = static_cast<char>(isupper(static_cast<unsigned char>(letter))
                                           ? tolower(static_cast<unsigned char>(letter))
                                           : toupper(static_cast<unsigned char>(letter)));
  if (power_of(other) && strchr(suffixes, other)) {
    const parsed twin = parse(digits + other + suffix_text.substr(1), 10, suffixes);
    check(twin.result == first.result && twin.value == first.value,
          "a power letter reads differently in the other case");
  }
  if (n < LONG_MAX) {
    const parsed next = parse(std::to_string(n + 1) + suffix_text, 10, suffixes);
    check(next.value >= first.value, "a larger number scaled to a smaller value");
  }
  const parsed alone = parse(digits + suffix_text.substr(0, length), 10, suffixes);
  check(alone.value == first.value && (alone.result & strtol_bad_suffix) == 0,
        "what follows the suffix changed its value");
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

  const suffix_reading suffix = *digits_end && strchr(suffixes, *digits_end)
                                    ? read_suffix(digits_end, strchr(suffixes, '0') != nullptr)
                                    : suffix_reading{};
  if (suffix.length == 0) {
    check(end == digits_end, "end_out moved without a suffix");
    check(value == unscaled && overflow == raw_overflow, "a value changed without a suffix");
    return 0;
  }
  check(end == digits_end + suffix.length, "end_out is not just behind the suffix");

  bool out_of_range;
  check(value == exact_product(unscaled, suffix.factor, &out_of_range),
        "the scaled value is not the exact product, saturated");
  check(overflow == (raw_overflow || out_of_range), "overflow flag differs from the exact product");

  if (!no_digits && !raw_overflow)
    check_without_table(raw, digits_end, suffix.length, suffixes,
                        parsed{result, value, static_cast<size_t>(end - start)});
  return 0;
}
