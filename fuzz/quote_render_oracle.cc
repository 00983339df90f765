// Today's renderer, kept unchanged under its own namespace as the reference
// that fuzz/quote_render_differential_fuzz.cc holds the engine against.
#include "quote_render_oracle.h"

#include "translate.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>
#include <wctype.h>

namespace oracle {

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
  case ':':
  case ']':
  case '_':
    return class_safe;
  default:
    break;
  }
  if (('0' <= byte && byte <= '9') || ('A' <= byte && byte <= 'Z') || ('a' <= byte && byte <= 'z'))
    return class_safe;
  return class_other;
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

// What a byte value can be taken for without looking at its neighbours, as
// bits of byte_roles. A stretch of bytes that all carry a style's run role
// renders as itself and is copied at once.
enum byte_role : unsigned char {
  // Leaves style_shell unquoted wherever the byte stands.
  role_shell_quiet = 1 << 0,
  // Itself in style_escape and the locale styles, unless the call's
  // extra-quoted set or closing quote claims it.
  role_escaping_run = 1 << 1,
  // Itself in style_c unless extra-quoted: the above less "?", which may
  // start a trigraph, and the double quote, which is the closing quote.
  role_c_run = 1 << 2,
  // Itself in style_shell_always in a single-byte locale: all but the
  // apostrophe.
  role_shell_always_run = 1 << 3,
  // As above, less the bytes that go down the character path, where a
  // multibyte character may take an apostrophe in.
  role_shell_always_multibyte_run = 1 << 4,
  // Quiet, and not a byte that may start a multibyte character: in every
  // locale a step of its own that style_shell leaves as it is.
  role_shell_run = 1 << 5,
};

constexpr unsigned char roles_of(byte_class c, unsigned char byte) {
  unsigned char roles = 0;
  if (c != class_shell_letter_escape && c != class_apostrophe && c != class_question &&
      c != class_shell_special)
    roles |= role_shell_quiet;
  if (c == class_apostrophe || c == class_question || c == class_shell_special ||
      c == class_first_special || c == class_brace || c == class_safe)
    roles |= role_escaping_run;
  if ((roles & role_escaping_run) && c != class_question && byte != '"')
    roles |= role_c_run;
  if (c != class_apostrophe)
    roles |= role_shell_always_run;
  if (c != class_apostrophe && c != class_other)
    roles |= role_shell_always_multibyte_run;
  if ((roles & role_shell_quiet) && c != class_other)
    roles |= role_shell_run;
  return roles;
}

struct role_table {
  unsigned char of[256];
};

constexpr role_table make_role_table() {
  role_table table{};
  for (unsigned byte = 0; byte < 256; ++byte)
    table.of[byte] = roles_of(byte_classes.of[byte], static_cast<unsigned char>(byte));
  return table;
}

constexpr role_table byte_roles = make_role_table();

// The bytes that may join a stretch, as the table of roles marks them.
struct role_test {
  const unsigned char *roles;
  unsigned char role;

  bool byte(unsigned char b) const { return roles[b] & role; }
  // The eight lookups do not wait on one another, so a block of eight costs
  // little more than one byte.
  bool block(const unsigned char *p) const {
    return roles[p[0]] & roles[p[1]] & roles[p[2]] & roles[p[3]] & roles[p[4]] & roles[p[5]] &
           roles[p[6]] & roles[p[7]] & role;
  }
};

// Every byte but the apostrophe, the stretch of style_shell_always. A block
// is tested as a word: with the apostrophes turned into zeros, the usual test
// for a zero byte in a word.
struct not_apostrophe_test {
  bool byte(unsigned char b) const { return b != '\''; }
  bool block(const unsigned char *p) const {
    uint64_t word;
    memcpy(&word, p, 8);
    word ^= 0x2727272727272727u;
    return ((word - 0x0101010101010101u) & ~word & 0x8080808080808080u) == 0;
  }
};

// Whether, every block before n having passed and fewer than eight bytes
// being left, the rest passes too. The last eight bytes are tested as a
// block, overlapping bytes already seen, which spares a loop over the few.
template <typename test>
bool ends_in_block(const test &t, const unsigned char *p, size_t n, size_t size) {
  return size - n < 8 && size >= 8 && t.block(p + size - 8);
}

// The length of the stretch at the start of bytes that pass t. This and
// emit_run are inlined: a call per stretch would cost about as much as the
// stretch itself.
template <typename test>
[[gnu::always_inline]] inline size_t run_length(const test &t, const char *bytes, size_t size) {
  const unsigned char *p = reinterpret_cast<const unsigned char *>(bytes);
  size_t n = 0;
  while (size - n >= 8 && t.block(p + n))
    n += 8;
  if (ends_in_block(t, p, n, size))
    return size;
  while (n < size && t.byte(p[n]))
    ++n;
  return n;
}

} // namespace

static void emit(output &out, char byte) {
  if (out.length < out.buffer_size)
    out.buffer[out.length] = byte;
  ++out.length;
}

// Emits a few bytes, a quotation mark or a character: one by one is quicker
// than a call to copy them.
static void emit_few(output &out, const char *bytes, size_t size) {
  if (size == 1 && out.length < out.buffer_size) {
    out.buffer[out.length++] = bytes[0];
    return;
  }
  for (size_t k = 0; k < size; ++k)
    emit(out, bytes[k]);
}

// Emits size bytes that render as themselves, storing those that fit.
static void emit_bytes(output &out, const char *bytes, size_t size) {
  if (size != 0 && out.length < out.buffer_size) {
    size_t room = out.buffer_size - out.length;
    memcpy(out.buffer + out.length, bytes, size < room ? size : room);
  }
  out.length += size;
}

// Emits the stretch at the start of bytes that pass t, and returns its
// length. With room in the buffer for all of bytes, the stretch is stored as
// it is scanned, saving a second pass and a call.
template <typename test>
[[gnu::always_inline]] inline size_t emit_run(output &out, const test &t, const char *bytes,
                                              size_t size) {
  if (size == 0)
    return 0;
  size_t room = out.length < out.buffer_size ? out.buffer_size - out.length : 0;
  if (room < size) {
    size_t n = run_length(t, bytes, size);
    emit_bytes(out, bytes, n);
    return n;
  }
  const unsigned char *p = reinterpret_cast<const unsigned char *>(bytes);
  char *to = out.buffer + out.length;
  size_t n = 0;
  while (size - n >= 8 && t.block(p + n)) {
    memcpy(to + n, p + n, 8);
    n += 8;
  }
  if (ends_in_block(t, p, n, size)) {
    memcpy(to + size - 8, p + size - 8, 8);
    n = size;
  }
  while (n < size && t.byte(p[n])) {
    to[n] = static_cast<char>(p[n]);
    ++n;
  }
  out.length += n;
  return n;
}

static bool is_extra_quoted(const quote_options *options, unsigned char byte) {
  return (options->extra_quoted[byte / 32] >> (byte % 32)) & 1;
}

static void emit_ordinary(output &out, unsigned char byte, bool use_set,
                          const quote_options *options) {
  if (use_set && is_extra_quoted(options, byte))
    emit(out, '\\');
  emit(out, static_cast<char>(byte));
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

// MB_CUR_MAX, read on first need and then kept for the rest of the call
// (known is 0 until then). Most arguments never reach a decision that waits
// on it, and asking the locale costs a call.
static size_t read_mb_cur_max(size_t &known) {
  if (known == 0)
    known = MB_CUR_MAX;
  return known;
}

// The character that starts at arg + i, as the locale groups the bytes: its
// size, 0 or 1 unless it spans several bytes, and whether it can be shown
// as it is. Asked for shell, shell_tail tells whether a character of
// several bytes has a tail byte that a shell would take for syntax.
struct character {
  size_t size;
  bool printable;
  bool shell_tail;
};

[[gnu::always_inline]] inline character character_at(const char *arg, size_t i, size_t arg_size,
                                                     size_t mb_cur_max, bool shell) {
  character c = {0, true, false};
  if (mb_cur_max == 1) {
    c.size = 1;
    c.printable = isprint(static_cast<unsigned char>(arg[i])) != 0;
    return c;
  }
  mbstate_t state;
  memset(&state, 0, sizeof state);
  for (;;) {
    wchar_t wc;
    size_t n = mbrtowc(&wc, arg + i + c.size, arg_size - (i + c.size), &state);
    if (n == 0)
      break;
    if (n == static_cast<size_t>(-1)) {
      c.printable = false;
      break;
    }
    if (n == static_cast<size_t>(-2)) {
      c.printable = false;
      while (i + c.size < arg_size && arg[i + c.size] != '\0')
        ++c.size;
      break;
    }
    for (size_t k = 1; shell && k < n; ++k)
      if (is_shell_tail_byte(arg[i + c.size + k]))
        c.shell_tail = true;
    if (!iswprint(static_cast<wint_t>(wc)))
      c.printable = false;
    c.size += n;
    if (mbsinit(&state))
      break;
  }
  return c;
}

// Renders arg in style_shell if it needs no quotes there, and tells whether
// it did; if not, the caller renders over what was stored. Without a byte
// that is a trigger by itself no character can be one either, as a
// character of several bytes counts only for a tail byte that is a trigger
// alone. A trigger that comes before any byte that may start a multibyte
// character is met in every locale, as is any in a single-byte locale.
// Otherwise a multibyte character may take it in as a tail byte, so the
// argument is walked character by character.
static bool render_unquoted(output &out, const char *arg, size_t arg_size, size_t &mb_cur_max) {
  if (arg_size == 0)
    return false;
  byte_class first = byte_classes.of[static_cast<unsigned char>(arg[0])];
  if (first == class_first_special || (first == class_brace && arg_size == 1))
    return false;
  size_t start = out.length;
  size_t n = emit_run(out, role_test{byte_roles.of, role_shell_run}, arg, arg_size);
  if (n == arg_size)
    return true;
  if (byte_classes.of[static_cast<unsigned char>(arg[n])] != class_other)
    return false;
  n += emit_run(out, role_test{byte_roles.of, role_shell_quiet}, arg + n, arg_size - n);
  if (n == arg_size)
    return true;
  if (read_mb_cur_max(mb_cur_max) == 1)
    return false;

  size_t i = 0;
  while (i < arg_size) {
    i += run_length(role_test{byte_roles.of, role_shell_run}, arg + i, arg_size - i);
    if (i == arg_size)
      break;
    if (byte_classes.of[static_cast<unsigned char>(arg[i])] != class_other)
      return false;
    character c = character_at(arg, i, arg_size, mb_cur_max, true);
    if (c.shell_tail)
      return false;
    i += c.size > 1 ? c.size : 1;
  }
  out.length = start;
  emit_bytes(out, arg, arg_size);
  return true;
}

// The argument's bytes in style, between the quotes that the caller emits;
// closing is the closing quote, which the argument must not end early.
static void render_steps(output &out, const char *arg, size_t arg_size, quote_style style,
                         const quote_options *options, size_t &mb_cur_max, const char *closing,
                         size_t closing_size) {
  bool escapes = style != style_shell_always;
  size_t i = 0;
  unsigned char role;
  if (!escapes) {
    // Only an apostrophe renders as other than itself here, whichever way
    // the bytes around it group into characters: an argument without one is
    // copied while it is checked. Up to the first one, a single-byte locale
    // has rendered the bytes as themselves; a multibyte character may take
    // it in, so there the steps start again from the beginning.
    size_t start = out.length;
    i = emit_run(out, not_apostrophe_test{}, arg, arg_size);
    if (i == arg_size)
      return;
    if (read_mb_cur_max(mb_cur_max) == 1) {
      role = role_shell_always_run;
    } else {
      out.length = start;
      i = 0;
      role = role_shell_always_multibyte_run;
    }
  } else if (style == style_c) {
    role = role_c_run;
  } else {
    role = role_escaping_run;
  }

  // The extra-quoted bytes and the closing quote's first byte leave the runs
  // of this call; only then does it need a table of its own.
  const unsigned char *roles = byte_roles.of;
  unsigned char own_roles[256];
  if (escapes) {
    uint32_t any_extra = 0;
    for (uint32_t word : options->extra_quoted)
      any_extra |= word;
    unsigned char closing_first = closing_size != 0 ? static_cast<unsigned char>(closing[0]) : 0;
    if (any_extra != 0 || (closing_size != 0 && (roles[closing_first] & role))) {
      memcpy(own_roles, byte_roles.of, sizeof own_roles);
      for (unsigned byte = 0; any_extra != 0 && byte < 256; ++byte)
        if (is_extra_quoted(options, static_cast<unsigned char>(byte)))
          own_roles[byte] &= ~role;
      if (closing_size != 0)
        own_roles[closing_first] &= ~role;
      roles = own_roles;
    }
  }

  while (i < arg_size) {
    i += emit_run(out, role_test{roles, role}, arg + i, arg_size - i);
    if (i == arg_size)
      break;

    unsigned char byte = static_cast<unsigned char>(arg[i]);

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
    case class_shell_letter_escape:
      if (escapes) {
        emit(out, '\\');
        emit(out, escape_letter(byte));
      } else {
        emit(out, arg[i]);
      }
      ++i;
      continue;

    case class_apostrophe:
      if (!escapes) {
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
      // A C compiler would read ??= and its kin as one character.
      if (style == style_c && arg_size - i > 2 && arg[i + 1] == '?' &&
          is_trigraph_end(arg[i + 2])) {
        emit(out, '?');
        emit(out, '\\');
        emit(out, '?');
        emit_ordinary(out, static_cast<unsigned char>(arg[i + 2]), escapes, options);
        i += 3;
        continue;
      }
      emit_ordinary(out, byte, check_set, options);
      ++i;
      continue;

    case class_shell_special:
    case class_first_special:
    case class_brace:
    case class_safe:
      emit_ordinary(out, byte, check_set, options);
      ++i;
      continue;

    case class_other:
      break;
    }

    character c = character_at(arg, i, arg_size, read_mb_cur_max(mb_cur_max), false);
    if (c.size > 1) {
      if (escapes && !c.printable) {
        for (size_t k = 0; k < c.size; ++k)
          emit_octal(out, static_cast<unsigned char>(arg[i + k]));
      } else {
        emit_few(out, arg + i, c.size);
      }
      i += c.size;
    } else {
      if (!escapes)
        emit(out, arg[i]);
      else if (c.printable)
        emit_ordinary(out, byte, check_set, options);
      else
        emit_octal(out, byte);
      ++i;
    }
  }
}

// The rendering in every style but style_literal and the values outside the
// enumeration, whose rendering is the argument itself. Out of line, so that
// the common case in quote_render does not carry its set-up.
[[gnu::noinline]] static size_t render_styled(char *buffer, size_t buffer_size, const char *arg,
                                              size_t arg_size, quote_style style,
                                              const quote_options *options) {
  output out = {buffer, buffer_size, 0};
  size_t mb_cur_max = 0;
  const char *opening = "";
  size_t opening_size = 0;
  const char *closing = "";
  size_t closing_size = 0;
  bool done = false;

  switch (style) {
  case style_shell:
    if (render_unquoted(out, arg, arg_size, mb_cur_max)) {
      done = true;
      break;
    }
    // The argument is not safe for a shell as it stands: quote all of it.
    out.length = 0;
    style = style_shell_always;
    [[fallthrough]];
  case style_shell_always:
    opening = closing = "'";
    opening_size = closing_size = 1;
    break;
  case style_c:
    opening = closing = "\"";
    opening_size = closing_size = 1;
    break;
  case style_escape:
    break;
  case style_locale:
  case style_clocale:
    // The marks come from the catalog on every call, the left one first.
    opening = translate(left_mark_key);
    closing = translate(right_mark_key);
    if (style == style_clocale) {
      if (opening == left_mark_key)
        opening = "\"";
      if (closing == right_mark_key)
        closing = "\"";
    }
    opening_size = strlen(opening);
    closing_size = strlen(closing);
    break;
  default:
    break;
  }

  if (!done) {
    emit_few(out, opening, opening_size);
    render_steps(out, arg, arg_size, style, options, mb_cur_max, closing, closing_size);
    emit_few(out, closing, closing_size);
  }

  if (out.length < buffer_size)
    buffer[out.length] = '\0';
  return out.length;
}

// The common case, apart from the full set-up: an argument that renders as
// itself between the quotes of its style (style_shell, style_shell_always,
// style_c, style_escape; no extra-quoted set), into a buffer with room for
// all of it and the NUL. Returns the result, or 0 (never such a result)
// when the argument is not that case, having stored bytes that the full
// rendering writes over. A trigger of style_shell met before any byte that
// may start a multibyte character settles that the argument needs quotes.
static size_t render_common_case(char *buffer, size_t buffer_size, const char *arg, size_t arg_size,
                                 quote_style &style, const quote_options *options) {
  if (arg_size == 0 || buffer_size < 3 || buffer_size - 3 < arg_size)
    return 0;
  output out = {buffer, buffer_size, 0};
  switch (style) {
  case style_shell: {
    byte_class first = byte_classes.of[static_cast<unsigned char>(arg[0])];
    if (first != class_first_special && (first != class_brace || arg_size != 1)) {
      size_t n = emit_run(out, role_test{byte_roles.of, role_shell_run}, arg, arg_size);
      if (n == arg_size) {
        buffer[n] = '\0';
        return n;
      }
      if (byte_classes.of[static_cast<unsigned char>(arg[n])] == class_other)
        return 0;
      out.length = 0;
    }
    style = style_shell_always;
    [[fallthrough]];
  }
  case style_shell_always:
    emit(out, '\'');
    if (emit_run(out, not_apostrophe_test{}, arg, arg_size) != arg_size)
      return 0;
    emit(out, '\'');
    break;
  case style_c:
  case style_escape: {
    uint32_t any_extra = 0;
    for (uint32_t word : options->extra_quoted)
      any_extra |= word;
    if (any_extra != 0)
      return 0;
    bool c = style == style_c;
    if (c)
      emit(out, '"');
    if (emit_run(out, role_test{byte_roles.of, c ? role_c_run : role_escaping_run}, arg,
                 arg_size) != arg_size)
      return 0;
    if (c)
      emit(out, '"');
    break;
  }
  default:
    return 0;
  }
  buffer[out.length] = '\0';
  return out.length;
}

size_t quote_render(char *buffer, size_t buffer_size, const char *arg, size_t arg_size,
                    quote_style style, const quote_options *options) {
  // Measured once, a terminated argument reads as one of exact length: the
  // steps look no further than its NUL either way.
  if (arg_size == nul_terminated_size)
    arg_size = strlen(arg);
  if (style == style_shell || style == style_shell_always || style == style_c ||
      style == style_escape) {
    if (size_t result = render_common_case(buffer, buffer_size, arg, arg_size, style, options))
      return result;
  }
  if (style != style_literal && style <= style_clocale)
    return render_styled(buffer, buffer_size, arg, arg_size, style, options);

  // Nothing is quoted or escaped: the rendering is the argument itself.
  if (arg_size < buffer_size) {
    buffer[arg_size] = '\0';
    memcpy(buffer, arg, arg_size);
  } else if (buffer_size != 0) {
    memcpy(buffer, arg, buffer_size);
  }
  return arg_size;
}

} // namespace oracle
