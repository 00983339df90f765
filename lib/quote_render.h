// The quoting engine: renders any byte string for a context (unchanged, for
// a POSIX shell, as a C string, with C escapes, or between the locale's
// quotation marks) into a bounded buffer of the caller's.
#pragma once

#include <stddef.h>
#include <stdint.h>

enum quote_style : uint32_t {
  style_literal = 0,
  style_shell = 1,
  style_shell_always = 2,
  style_c = 3,
  style_escape = 4,
  style_locale = 5,
  style_clocale = 6,
};

// Passed as an argument length: the argument ends at its first NUL.
inline constexpr size_t nul_terminated_size = SIZE_MAX;

// A style and a set of 256 extra bytes to escape: byte b is bit b % 32 of
// word b / 32.
struct quote_options {
  quote_style style;
  uint32_t extra_quoted[8];
};

// The text names of the styles in value order, then a null entry.
extern const char *const quote_style_names[];
// The style values in the order of quote_style_names.
extern const quote_style quote_style_values[];

// Renders arg (arg_size bytes, or up to its NUL with nul_terminated_size) in
// style, escaping options->extra_quoted in escaping styles. Stores at most
// buffer_size bytes, the NUL only when it fits, and returns the length of the
// complete rendering without the NUL. options must not be null.
//
// In an escaping style each occurrence of the closing quote inside arg gets
// one backslash. When the quote's byte is in options->extra_quoted as well,
// it still gets that one alone, not a second one from the set: with '"'
// extra-quoted, style_c renders the argument a"b as "a\"b" (the correct C
// string), where two backslashes, "a\\"b", would end the string early.
size_t quote_render(char *buffer, size_t buffer_size, const char *arg, size_t arg_size,
                    quote_style style, const quote_options *options);
