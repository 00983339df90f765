// Integer parsing with unit suffixes: text to a signed long, optionally
// scaled by a suffix such as k (1024) or, with "0" accepted, kB (1000).
#pragma once

// Outcome of xstrtol. The overflow and bad-suffix values are flags that
// combine; strtol_invalid stands alone.
enum strtol_result : int {
  strtol_ok = 0,
  strtol_overflow = 1,
  strtol_bad_suffix = 2,
  strtol_bad_suffix_overflow = 3,
  strtol_invalid = 4,
};

// Converts text in strtol_base (0..36, asserted in every build) to
// *value_out, saturating instead of wrapping. accepted_suffixes lists the
// suffix letters allowed after the number ("0" switches on the kB and KiB
// forms); null turns suffix and trailing-text checks off, empty rejects any
// trailing text. *value_out is written unless the result is strtol_invalid;
// *end_out (when end_out is not null) receives where reading stopped.
strtol_result xstrtol(const char *text, char **end_out, int strtol_base, long *value_out,
                      const char *accepted_suffixes);
