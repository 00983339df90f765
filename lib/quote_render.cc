#include "quote_render.h"

#include "translate.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>
#include <wctype.h>

const char *const quote_style_names[] = {"literal", "shell",  "shell-always", "c",
                                         "escape",  "locale", "clocale",      nullptr};
const quote_style quote_style_values[] = {style_literal, style_shell,  style_shell_always, style_c,
                                          style_escape,  style_locale, style_clocale};

// The catalog keys of the quotation marks. style_clocale tells an untranslated
// mark by the catalog handing back the key's own address.
static constexpr char left_mark_key[] = "`";
static constexpr char right_mark_key[] = "'";

namespace {

// The rendering so far: every byte is counted, but only those that fall
// inside the caller's buffer are stored.
struct output {
  char *buffer;
  size_t buffer_size;
  size_t length;
};

// What a byte value asks of each style before any locale is consulted.
enum byte_class : unsigned char {
  class_nul,
  class_letter_escape,       // BEL BS FF VT: \a \b \f \v when escaping
  class_shell_letter_escape, // TAB LF CR backslash: as above, and a shell restart
  class_apostrophe,
  class_question,      // the trigraph rule in style_c, a shell restart
  class_shell_special, // a shell restart wherever it stands
  class_first_special, // # ~: a shell restart as the first byte only
  class_brace,         // { }: a shell restart as the whole argument only
  class_safe,          // itself in every style
  class_other,         // the character path decides
};

constexpr byte_class class_of(unsigned char byte) {
  switch (byte) {
  case '\0':
    return class_nul;
  case '\a':
  case '\b':
  case '\f':
  case '\v':
    return class_letter_escape;
  case '\t':
  case '\n':
  case '\r':
  case '\\':
    return class_shell_letter_escape;
  case '\'':
    return class_apostrophe;
  case '?':
    return class_question;
  case ' ':
  case '!':
  case '"':
  case '$':
  case '&':
  case '(':
  case ')':
  case '*':
  case ';':
  case '<':
  case '=':
  case '>':
  case '[':
  case '^':
  case '`':
  case '|':
    return class_shell_special;
  case '#':
  case '~':
    return class_first_special;
  case '{':
  case '}':
    return class_brace;
  case '%':
  case '+':
  case ',':
  case '-':
  case '.':
  case '/':
  case '0' ... '9':
  case ':':
  case 'A' ... 'Z':
  case ']':
  case '_':
  case 'a' ... 'z':
    return class_safe;
  default:
    return class_other;
  }
}

struct class_table {
  byte_class of[256];
};

constexpr class_table make_class_table() {
  class_table table{};
  for (unsigned byte = 0; byte < 256; ++byte)
    table.of[byte] = class_of(static_cast<unsigned char>(byte));
  return table;
}

constexpr class_table byte_classes = make_class_table();

// A set of byte values in the layout of quote_options::extra_quoted.
struct byte_set {
  uint32_t words[8];
};

constexpr bool contains(const uint32_t *words, unsigned char byte) {
  return (words[byte / 32] >> (byte % 32)) & 1;
}

constexpr uint32_t class_bit(byte_class c) {
  return uint32_t{1} << c;
}

constexpr byte_set set_of_classes(uint32_t classes) {
  byte_set set{};
  for (unsigned byte = 0; byte < 256; ++byte)
    if (classes & class_bit(byte_classes.of[byte]))
      set.words[byte / 32] |= uint32_t{1} << (byte % 32);
  return set;
}

// The bytes that a style emits as themselves whatever surrounds them, so that
// a stretch of them can be copied at once. The escaping styles still lose the
// extra-quoted bytes and the closing quote's first byte, per call; the
// character path's bytes join only where no conversion can claim them.
constexpr uint32_t classes_all = class_bit(class_other) * 2 - 1;
constexpr byte_set escaping_run_bytes = set_of_classes(
    class_bit(class_apostrophe) | class_bit(class_question) | class_bit(class_shell_special) |
    class_bit(class_first_special) | class_bit(class_brace) | class_bit(class_safe));
constexpr byte_set c_run_bytes =
    set_of_classes(class_bit(class_apostrophe) | class_bit(class_shell_special) |
                   class_bit(class_first_special) | class_bit(class_brace) | class_bit(class_safe));
constexpr byte_set shell_always_run_bytes =
    set_of_classes(classes_all & ~class_bit(class_apostrophe));
constexpr byte_set shell_always_multibyte_run_bytes =
    set_of_classes(classes_all & ~class_bit(class_apostrophe) & ~class_bit(class_other));
constexpr byte_set shell_run_bytes =
    set_of_classes(class_bit(class_nul) | class_bit(class_letter_escape) | class_bit(class_safe));
// The bytes that make style_shell quote the argument wherever they stand.
constexpr byte_set shell_trigger_bytes =
    set_of_classes(class_bit(class_shell_letter_escape) | class_bit(class_apostrophe) |
                   class_bit(class_question) | class_bit(class_shell_special));

} // namespace

static void emit(output &out, char byte) {
  if (out.length < out.buffer_size)
    out.buffer[out.length] = byte;
  ++out.length;
}

// Emits size bytes that render as themselves, storing those that fit.
static void emit_bytes(output &out, const char *bytes, size_t size) {
  if (size != 0 && out.length < out.buffer_size) {
    size_t room = out.buffer_size - out.length;
    memcpy(out.buffer + out.length, bytes, size < room ? size : room);
  }
  out.length += size;
}

static bool is_extra_quoted(const quote_options *options, unsigned char byte) {
  return contains(options->extra_quoted, byte);
}

static void emit_ordinary(output &out, unsigned char byte, bool use_set,
                          const quote_options *options) {
  if (use_set && is_extra_quoted(options, byte))
    emit(out, '\\');
  emit(out, byte);
}

static void emit_octal(output &out, unsigned char byte) {
  emit(out, '\\');
  emit(out, '0' + (byte >> 6));
  emit(out, '0' + ((byte >> 3) & 7));
  emit(out, '0' + (byte & 7));
}

// The letter that follows the backslash in the C escape of byte.
static char escape_letter(unsigned char byte) {
  switch (byte) {
  case '\a':
    return 'a';
  case '\b':
    return 'b';
  case '\f':
    return 'f';
  case '\v':
    return 'v';
  case '\t':
    return 't';
  case '\n':
    return 'n';
  case '\r':
    return 'r';
  default:
    return '\\';
  }
}

static bool is_trigraph_end(char byte) {
  return byte != '\0' && strchr("!'()-/<=>", byte) != nullptr;
}

// A byte that a shell would take for syntax in a multibyte character's tail.
static bool is_shell_tail_byte(char byte) {
  return byte != '\0' && strchr("[\\^`|", byte) != nullptr;
}

// Whether some byte of arg needs quotes for a shell by itself. Without one,
// no character can need them either: a multibyte character restarts only
// for a tail byte that is a trigger on its own.
static bool has_shell_trigger(const char *arg, size_t arg_size) {
  if (arg_size == 0)
    return true;
  byte_class first = byte_classes.of[static_cast<unsigned char>(arg[0])];
  if (first == class_first_special || (first == class_brace && arg_size == 1))
    return true;
  for (size_t i = 0; i < arg_size; ++i)
    if (contains(shell_trigger_bytes.words, arg[i]))
      return true;
  return false;
}

// The main loop over arg in style, between quotes that the caller emits;
// closing is the closing quote that the argument's bytes must not end early.
// Returns false, having stored bytes that the caller must render over, when
// style_shell meets a byte that needs quotes.
static bool render_steps(output &out, const char *arg, size_t arg_size, quote_style style,
                         const quote_options *options, size_t mb_cur_max, const char *closing,
                         size_t closing_size) {
  bool shell = style == style_shell;
  bool escapes =
      style == style_c || style == style_escape || style == style_locale || style == style_clocale;
  byte_set run;
  if (shell)
    run = shell_run_bytes;
  else if (style == style_shell_always)
    run = mb_cur_max == 1 ? shell_always_run_bytes : shell_always_multibyte_run_bytes;
  else if (style == style_c)
    run = c_run_bytes;
  else
    run = escaping_run_bytes;

  if (escapes) {
    for (size_t w = 0; w < 8; ++w)
      run.words[w] &= ~options->extra_quoted[w];
    if (closing_size != 0) {
      unsigned char first = closing[0];
      run.words[first / 32] &= ~(uint32_t{1} << (first % 32));
    }
  }

  size_t i = 0;
  while (i < arg_size) {
    size_t start = i;
    while (i < arg_size && contains(run.words, arg[i]))
      ++i;
    emit_bytes(out, arg + start, i - start);
    if (i == arg_size)
      break;

    unsigned char byte = arg[i];

    // A closing quote inside the argument must not end the quoted text. Its
    // first byte then needs no backslash from the extra-quoted set: a second
    // one would escape the first and end the text after all.
    bool check_set = escapes;
    if (escapes && closing_size != 0 && arg_size - i >= closing_size &&
        memcmp(arg + i, closing, closing_size) == 0) {
      emit(out, '\\');
      check_set = false;
    }

    switch (byte_classes.of[byte]) {
    case class_nul:
      if (escapes) {
        emit(out, '\\');
        emit(out, '0');
        emit(out, '0');
        emit_ordinary(out, '0', escapes, options);
      } else {
        emit(out, '\0');
      }
      ++i;
      continue;

    case class_letter_escape:
      if (escapes) {
        emit(out, '\\');
        emit(out, escape_letter(byte));
      } else {
        emit(out, byte);
      }
      ++i;
      continue;

    case class_shell_letter_escape:
      if (shell)
        return false;
      if (escapes) {
        emit(out, '\\');
        emit(out, escape_letter(byte));
      } else {
        emit(out, byte);
      }
      ++i;
      continue;

    case class_apostrophe:
      if (shell)
        return false;
      if (style == style_shell_always) {
        // Close the quoted stretch, add an escaped apostrophe, open another.
        emit(out, '\'');
        emit(out, '\\');
        emit(out, '\'');
        emit(out, '\'');
      } else {
        emit_ordinary(out, byte, check_set, options);
      }
      ++i;
      continue;

    case class_question:
      if (shell)
        return false;
      // A C compiler would read ??= and its kin as one character.
      if (style == style_c && arg_size - i > 2 && arg[i + 1] == '?' &&
          is_trigraph_end(arg[i + 2])) {
        emit(out, '?');
        emit(out, '\\');
        emit(out, '?');
        emit_ordinary(out, arg[i + 2], escapes, options);
        i += 3;
        continue;
      }
      emit_ordinary(out, byte, check_set, options);
      ++i;
      continue;

    case class_shell_special:
      if (shell)
        return false;
      emit_ordinary(out, byte, check_set, options);
      ++i;
      continue;

    case class_first_special:
      if (shell && i == 0)
        return false;
      emit_ordinary(out, byte, check_set, options);
      ++i;
      continue;

    case class_brace:
      if (shell && i == 0 && arg_size == 1)
        return false;
      emit_ordinary(out, byte, check_set, options);
      ++i;
      continue;

    case class_safe:
      emit_ordinary(out, byte, check_set, options);
      ++i;
      continue;

    case class_other:
      break;
    }

    // The character path: how many bytes make up the character at i, and
    // whether it can be shown as it is.
    size_t m = 0;
    bool printable = true;
    if (mb_cur_max == 1) {
      m = 1;
      printable = isprint(byte) != 0;
    } else {
      mbstate_t state;
      memset(&state, 0, sizeof state);
      for (;;) {
        wchar_t wc;
        size_t n = mbrtowc(&wc, arg + i + m, arg_size - (i + m), &state);
        if (n == 0)
          break;
        if (n == static_cast<size_t>(-1)) {
          printable = false;
          break;
        }
        if (n == static_cast<size_t>(-2)) {
          printable = false;
          while (i + m < arg_size && arg[i + m] != '\0')
            ++m;
          break;
        }
        if (shell && n > 1) {
          for (size_t k = 1; k < n; ++k)
            if (is_shell_tail_byte(arg[i + m + k]))
              return false;
        }
        if (!iswprint(wc))
          printable = false;
        m += n;
        if (mbsinit(&state))
          break;
      }
    }

    if (m > 1) {
      if (escapes && !printable) {
        for (size_t k = 0; k < m; ++k)
          emit_octal(out, arg[i + k]);
      } else {
        emit_bytes(out, arg + i, m);
      }
      i += m;
    } else {
      if (!escapes)
        emit(out, byte);
      else if (printable)
        emit_ordinary(out, byte, check_set, options);
      else
        emit_octal(out, byte);
      ++i;
    }
  }

  return !(i == 0 && shell);
}

// The argument quoted for a shell as a whole: only an apostrophe renders as
// other than itself, whichever way the bytes around it group into characters.
static void render_shell_always(output &out, const char *arg, size_t arg_size,
                                const quote_options *options, size_t mb_cur_max) {
  emit(out, '\'');
  if (arg_size == 0 || memchr(arg, '\'', arg_size) == nullptr)
    emit_bytes(out, arg, arg_size);
  else
    render_steps(out, arg, arg_size, style_shell_always, options, mb_cur_max, "", 0);
  emit(out, '\'');
}

// The quotation marks of the locale styles come from the catalog on every
// call, so that a change of locale or domain takes effect at once.
static void render_between_marks(output &out, const char *arg, size_t arg_size, quote_style style,
                                 const quote_options *options, size_t mb_cur_max) {
  const char *left = translate(left_mark_key);
  const char *right = translate(right_mark_key);
  if (style == style_clocale) {
    if (left == left_mark_key)
      left = "\"";
    if (right == right_mark_key)
      right = "\"";
  }
  size_t right_size = strlen(right);
  emit_bytes(out, left, strlen(left));
  render_steps(out, arg, arg_size, style, options, mb_cur_max, right, right_size);
  emit_bytes(out, right, right_size);
}

size_t quote_render(char *buffer, size_t buffer_size, const char *arg, size_t arg_size,
                    quote_style style, const quote_options *options) {
  size_t mb_cur_max = MB_CUR_MAX;
  // Measured once, a terminated argument reads as one of exact length: the
  // steps look no further than its NUL either way.
  if (arg_size == nul_terminated_size)
    arg_size = strlen(arg);
  output out = {buffer, buffer_size, 0};

  switch (style) {
  case style_shell:
    if (!has_shell_trigger(arg, arg_size)) {
      emit_bytes(out, arg, arg_size);
      break;
    }
    // In a single-byte locale every byte is a step of its own, so the
    // trigger found is met. A multibyte character may take a trigger in as
    // a tail byte, so there the steps must be walked.
    if (mb_cur_max == 1 ||
        !render_steps(out, arg, arg_size, style_shell, options, mb_cur_max, "", 0)) {
      // The argument is not safe for a shell as it stands: quote all of it.
      out.length = 0;
      render_shell_always(out, arg, arg_size, options, mb_cur_max);
    }
    break;
  case style_shell_always:
    render_shell_always(out, arg, arg_size, options, mb_cur_max);
    break;
  case style_c:
    emit(out, '"');
    render_steps(out, arg, arg_size, style_c, options, mb_cur_max, "\"", 1);
    emit(out, '"');
    break;
  case style_escape:
    render_steps(out, arg, arg_size, style_escape, options, mb_cur_max, "", 0);
    break;
  case style_locale:
  case style_clocale:
    render_between_marks(out, arg, arg_size, style, options, mb_cur_max);
    break;
  default:
    // Nothing is quoted or escaped: the rendering is the argument itself.
    emit_bytes(out, arg, arg_size);
    break;
  }

  if (out.length < buffer_size)
    buffer[out.length] = '\0';
  return out.length;
}
