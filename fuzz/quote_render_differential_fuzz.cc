// Holds quote_render against the reference renderer in quote_render_oracle.cc:
// for every style (values outside the enumeration included), extra-quoted
// set, locale (C, C.UTF-8, zh_TW.BIG5, fr_FR.ISO-8859-1), message domain and
// buffer size, both must return the same length and store the same bytes.
//
// Input: byte 0 the style; byte 1 flags (bits 0-1 the locale; bit 2 a
// NUL-terminated argument; bit 3 an extra-quoted set of 32 bytes follows;
// bits 4-5 pick the buffer sizes of a long rendering; bits 6-7 the message
// domain: 1 curly marks, 2 doubled marks, else none); then the set, if any;
// the rest is the argument.

#include "quote_render.h"
#include "quote_render_oracle.h"

#include <libintl.h>
#include <locale.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <vector>

namespace {

constexpr unsigned char guard = 0xA5;

const char *locales[4] = {"C", "C.UTF-8", "zh_TW.BIG5", "fr_FR.ISO-8859-1"};
const char *const domains[4] = {"none", "fuzz-curly", "fuzz-doubled", "none"};

void check(bool condition, const char *what) {
  if (!condition) {
    fprintf(stderr, "quote_render_differential_fuzz: %s\n", what);
    abort();
  }
}

// Renders with both into buffers of buffer_size bytes and a guard, and
// compares the results and every byte of the buffers.
size_t compare(const char *arg, size_t arg_size, quote_style style, const quote_options &options,
               size_t buffer_size) {
  std::vector<unsigned char> mine(buffer_size + 8, guard), theirs(buffer_size + 8, guard);
  const size_t length = quote_render(buffer_size ? reinterpret_cast<char *>(mine.data()) : nullptr,
                                     buffer_size, arg, arg_size, style, &options);
  const size_t expected =
      oracle::quote_render(buffer_size ? reinterpret_cast<char *>(theirs.data()) : nullptr,
                           buffer_size, arg, arg_size, style, &options);
  check(length == expected, "the lengths differ");
  check(mine == theirs, "the stored bytes differ");
  return length;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  for (const char *&name : locales) {
    if (!setlocale(LC_ALL, name)) {
      fprintf(stderr, "quote_render_differential_fuzz: no locale %s; C instead\n", name);
      name = "C";
    }
  }
  setlocale(LC_ALL, "C");
  setenv("LANGUAGE", "en", 1);
  for (const char *domain : domains)
    bindtextdomain(domain, VORL_FUZZ_LOCALEDIR);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 2)
    return 0;
  const quote_style style = static_cast<quote_style>(data[0]);
  const unsigned flags = data[1];
  size_t at = 2;
  quote_options options = {};
  options.style = style;
  if (flags & 8) {
    if (size < at + sizeof options.extra_quoted)
      return 0;
    memcpy(options.extra_quoted, data + at, sizeof options.extra_quoted);
    at += sizeof options.extra_quoted;
  }
  const bool nul_terminated = flags & 4;
  const char *rest = reinterpret_cast<const char *>(data + at);
  const size_t exact_size = nul_terminated ? strnlen(rest, size - at) : size - at;
  std::vector<char> block(rest, rest + exact_size);
  block.push_back('\0');
  const size_t arg_size = nul_terminated ? nul_terminated_size : exact_size;

  setlocale(LC_ALL, locales[flags & 3]);
  textdomain(domains[flags >> 6]);

  const size_t whole = compare(block.data(), arg_size, style, options, 0);
  if (whole <= 128) {
    for (size_t k = 1; k <= whole + 1; ++k)
      compare(block.data(), arg_size, style, options, k);
  } else {
    const size_t part = ((flags >> 4) & 3) + 1;
    for (size_t k : {size_t{1}, whole * part / 5, whole - 1, whole, whole + 1})
      compare(block.data(), arg_size, style, options, k);
  }
  return 0;
}
