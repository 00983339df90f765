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

} // namespace

static void emit(output &out, char byte) {
  if (out.length < out.buffer_size)
    out.buffer[out.length] = byte;
  ++out.length;
}

static bool is_extra_quoted(const quote_options *options, unsigned char byte) {
  return (options->extra_quoted[byte / 32] >> (byte % 32)) & 1;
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

// One rendering of arg in style. Returns false, having stored bytes that the
// caller must render over, when style_shell meets a byte that needs quotes.
static bool render(output &out, const char *arg, size_t arg_size, quote_style style,
                   const quote_options *options, size_t mb_cur_max) {
  const char *closing = "";
  size_t closing_size = 0;
  bool escapes = false;
  bool shell = style == style_shell;

  switch (style) {
  case style_shell_always:
    emit(out, '\'');
    closing = "'";
    closing_size = 1;
    break;
  case style_c:
    emit(out, '"');
    closing = "\"";
    closing_size = 1;
    escapes = true;
    break;
  case style_escape:
    escapes = true;
    break;
  case style_locale:
  case style_clocale: {
    const char *left = translate(left_mark_key);
    const char *right = translate(right_mark_key);
    if (style == style_clocale) {
      if (left == left_mark_key)
        left = "\"";
      if (right == right_mark_key)
        right = "\"";
    }
    for (const char *p = left; *p != '\0'; ++p)
      emit(out, *p);
    closing = right;
    closing_size = strlen(right);
    escapes = true;
    break;
  }
  default:
    break;
  }

  bool nul_terminated = arg_size == nul_terminated_size;
  size_t i = 0;
  while (nul_terminated ? arg[i] != '\0' : i < arg_size) {
    unsigned char byte = arg[i];

    // A closing quote inside the argument must not end the quoted text. Its
    // first byte then needs no backslash from the extra-quoted set: a second
    // one would escape the first and end the text after all.
    bool check_set = escapes;
    if (escapes && closing_size != 0) {
      bool matches = nul_terminated ? strncmp(arg + i, closing, closing_size) == 0
                                    : arg_size - i >= closing_size &&
                                          memcmp(arg + i, closing, closing_size) == 0;
      if (matches) {
        emit(out, '\\');
        check_set = false;
      }
    }

    switch (byte) {
    case '\0':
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

    case '\a':
    case '\b':
    case '\f':
    case '\v':
      if (escapes) {
        emit(out, '\\');
        emit(out, escape_letter(byte));
      } else {
        emit(out, byte);
      }
      ++i;
      continue;

    case '\t':
    case '\n':
    case '\r':
    case '\\':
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

    case '\'':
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

    case '?':
      if (shell)
        return false;
      // A C compiler would read ??= and its kin as one character.
      if (style == style_c) {
        bool two_more =
            nul_terminated ? arg[i + 1] != '\0' && arg[i + 2] != '\0' : arg_size - i > 2;
        if (two_more && arg[i + 1] == '?' && is_trigraph_end(arg[i + 2])) {
          emit(out, '?');
          emit(out, '\\');
          emit(out, '?');
          emit_ordinary(out, arg[i + 2], escapes, options);
          i += 3;
          continue;
        }
      }
      emit_ordinary(out, byte, check_set, options);
      ++i;
      continue;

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
      if (shell)
        return false;
      emit_ordinary(out, byte, check_set, options);
      ++i;
      continue;

    case '#':
    case '~':
      if (shell && i == 0)
        return false;
      emit_ordinary(out, byte, check_set, options);
      ++i;
      continue;

    case '{':
    case '}':
      if (shell && i == 0 && (nul_terminated ? arg[1] == '\0' : arg_size == 1))
        return false;
      emit_ordinary(out, byte, check_set, options);
      ++i;
      continue;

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
      emit_ordinary(out, byte, check_set, options);
      ++i;
      continue;

    default:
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
      if (nul_terminated) {
        arg_size = i + strlen(arg + i);
        nul_terminated = false;
      }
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
      for (size_t k = 0; k < m; ++k) {
        if (escapes && !printable)
          emit_octal(out, arg[i + k]);
        else
          emit(out, arg[i + k]);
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

  if (i == 0 && shell)
    return false;
  for (size_t k = 0; k < closing_size; ++k)
    emit(out, closing[k]);
  return true;
}

size_t quote_render(char *buffer, size_t buffer_size, const char *arg, size_t arg_size,
                    quote_style style, const quote_options *options) {
  size_t mb_cur_max = MB_CUR_MAX;
  output out = {buffer, buffer_size, 0};
  if (!render(out, arg, arg_size, style, options, mb_cur_max)) {
    // The argument is not safe for a shell as it stands: quote all of it.
    out.length = 0;
    render(out, arg, arg_size, style_shell_always, options, mb_cur_max);
  }
  if (out.length < buffer_size)
    buffer[out.length] = '\0';
  return out.length;
}
