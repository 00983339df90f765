// Fuzzes the quoting engine with random bytes in every style (values outside
// the enumeration included), random extra-quoted sets and buffer sizes, in
// the C locale, in UTF-8, in a double-byte encoding and in Latin-1 (the
// locales come from LOCPATH; CTest points it at those the build compiled),
// with the quotation marks untranslated or translated to marks of several
// bytes. Checks the output contract: the measured length is the rendered
// length, nothing is stored at or past buffer_size, a short buffer holds a
// prefix of the whole rendering, and rendering is repeatable.
//
// Input: byte 0 the style (0 to 255); byte 1 flags (bits 0-1 the locale: 0
// C, 1 C.UTF-8, 2 zh_TW.BIG5, 3 fr_FR.ISO-8859-1; bit 2 a NUL-terminated
// argument; bit 3 an extra-quoted set of 32 bytes follows; bits 4-5 pick a
// short buffer size; bits 6-7 the message domain: 1 curly marks, 2 doubled
// marks, else none); then the set, if any; the rest is the argument.

#include "quote_render.h"

#include <libintl.h>
#include <locale.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>

namespace {

constexpr unsigned char guard = 0xA5;
constexpr size_t guard_size = 16;

// The locales by the two low flag bits; a missing one is replaced by C.
const char *locales[4] = {"C", "C.UTF-8", "zh_TW.BIG5", "fr_FR.ISO-8859-1"};
// The message domains by the two high flag bits; "none" has no catalog.
const char *const domains[4] = {"none", "fuzz-curly", "fuzz-doubled", "none"};

void check(bool condition, const char *what) {
  if (!condition) {
    fprintf(stderr, "quote_render_fuzz: %s\n", what);
    abort();
  }
}

struct argument {
  const char *bytes;
  size_t size; // as passed: nul_terminated_size or exact
};

// Renders into a buffer of exactly buffer_size bytes followed by guard
// bytes, checks that neither the guard nor anything at or past buffer_size
// was written, and returns the bytes stored (without the terminator).
std::string render(const argument &arg, quote_style style, const quote_options &options,
                   size_t buffer_size, size_t *length) {
  std::vector<unsigned char> buffer(buffer_size + guard_size, guard);
  *length = quote_render(reinterpret_cast<char *>(buffer.data()), buffer_size, arg.bytes, arg.size,
                         style, &options);
  for (size_t i = buffer_size; i < buffer.size(); ++i)
    check(buffer[i] == guard, "a byte was stored at or past buffer_size");
  const size_t stored = *length < buffer_size ? *length : buffer_size;
  if (*length < buffer_size)
    check(buffer[*length] == '\0', "no terminator after a rendering that fits");
  for (size_t i = stored + (*length < buffer_size ? 1 : 0); i < buffer_size; ++i)
    check(buffer[i] == guard, "a byte was stored past the rendering and its terminator");
  return std::string(reinterpret_cast<const char *>(buffer.data()), stored);
}

// The whole rendering, after checking that measuring gives its length and
// that a second rendering gives the same bytes.
std::string full_rendering(const argument &arg, quote_style style, const quote_options &options) {
  const size_t measured = quote_render(nullptr, 0, arg.bytes, arg.size, style, &options);
  size_t length;
  const std::string first = render(arg, style, options, measured + 1, &length);
  check(length == measured, "measured length differs from the rendered length");
  check(first.size() == measured, "rendering shorter than its length");
  const std::string second = render(arg, style, options, measured + 1, &length);
  check(second == first && length == measured, "a second rendering differs");
  return first;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  for (const char *&name : locales) {
    if (!setlocale(LC_ALL, name)) {
      fprintf(stderr, "quote_render_fuzz: no locale %s; C instead\n", name);
      name = "C";
    }
  }
  setlocale(LC_ALL, "C");
  // Catalogs are looked up for the language named here, in any locale but C.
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
  // The argument in a block of exactly its size, so that reading past it is
  // caught; NUL-terminated, it ends at its first NUL and the block at that
  // terminator.
  const uint8_t *rest = data + at;
  const size_t rest_size = size - at;
  const bool nul_terminated = flags & 4;
  const size_t exact_size =
      nul_terminated ? strnlen(reinterpret_cast<const char *>(rest), rest_size) : rest_size;
  char *block = static_cast<char *>(malloc(exact_size + (nul_terminated ? 1 : 0)));
  memcpy(block, rest, exact_size);
  if (nul_terminated)
    block[exact_size] = '\0';
  const argument arg = {block, nul_terminated ? nul_terminated_size : exact_size};

  setlocale(LC_ALL, locales[flags & 3]);
  textdomain(domains[flags >> 6]);

  const std::string whole = full_rendering(arg, style, options);

  // Short buffers hold a prefix: every size for short renderings, a few
  // chosen ones otherwise.
  std::vector<size_t> sizes;
  if (whole.size() <= 64) {
    for (size_t k = 0; k <= whole.size(); ++k)
      sizes.push_back(k);
  } else {
    sizes = {0, 1, whole.size() - 1, whole.size(), ((flags >> 4) & 3) * whole.size() / 3};
  }
  for (size_t k : sizes) {
    size_t length;
    const std::string prefix = render(arg, style, options, k, &length);
    check(length == whole.size(), "a short buffer changed the returned length");
    check(whole.compare(0, prefix.size(), prefix) == 0, "a short buffer holds no prefix");
  }

  // The two ways of giving a length describe the same argument when it holds
  // no NUL.
  const std::string input(block, exact_size);
  if (input.find('\0') == std::string::npos) {
    const argument other = {input.c_str(), nul_terminated ? exact_size : nul_terminated_size};
    check(full_rendering(other, style, options) == whole,
          "a NUL-terminated argument renders unlike the same bytes with their length");
  }

  // What the plain styles promise about their output.
  if (style == style_literal || style > style_clocale)
    check(whole == input, "literal rendering is not the argument itself");
  if (style == style_shell)
    check(whole == input || whole == full_rendering(arg, style_shell_always, options),
          "shell rendering is neither the argument nor its shell-always rendering");

  free(block);
  return 0;
}
