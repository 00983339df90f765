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

// The quotation marks' catalog keys, whose own address marks an untranslated one.
static constexpr char left_mark_key[] = "`";
static constexpr char right_mark_key[] = "'";

namespace {

// What a byte value may ask of a style before any locale is consulted.
enum byte_class : unsigned char {
  class_nul,
  class_control,       // BEL BS FF VT: a letter escape
  class_spacing,       // TAB LF CR backslash: a letter escape; quotes for a shell
  class_apostrophe,    // quotes for a shell; closes a quoted stretch of one
  class_question,      // may start a trigraph; quotes for a shell
  class_shell_special, // quotes for a shell wherever it stands
  class_first_special, // # ~: quotes for a shell as the first byte only
  class_brace,         // { }: quotes for a shell as the whole argument only
  class_safe,          // letters, digits, % + , - . / : ] _
  class_other,         // the locale decides, as a character
  class_count,
};

// What a style does with a byte of a class.
enum byte_action : unsigned char {
  act_itself,     // the byte; in an escaping style a backslash first if extra-quoted
  act_letter,     // a backslash and the letter of its C escape
  act_nul,        // \000, the last 0 extra-quoted like any other
  act_apostrophe, // '\'': close the quoted stretch, an escaped apostrophe, open another
  act_trigraph,   // a backslash between ?? and a byte that would end a trigraph
  act_restart,    // the argument needs quotes: render it in style_shell_always
  act_character,  // the locale groups the bytes into a character and tests it
};

enum mark_source : unsigned char {
  marks_fixed,                   // opening and closing as given
  marks_catalog,                 // the catalog's translations of the two keys
  marks_catalog_or_double_quote, // as above, an untranslated one a double quote
};

struct mark {
  const char *text;
  size_t size;
};

// Everything a style decides, in value order.
struct style_facts {
  mark opening;
  mark closing;
  mark_source marks;
  bool escapes;
  byte_action action[class_count];
};

// The bytes that stop a run, bit s for style s, in any locale and in a
// single-byte one (where only a plain style's differ), and every byte.
struct stop_table {
  unsigned char class_of[256];
  unsigned char any_locale[256];
  unsigned char single_byte[256];
  unsigned char every_byte[256];
};

// The rendering so far: every byte counted, those inside the buffer stored.
struct output {
  char *buffer;
  size_t buffer_size;
  size_t length;
};

// What the steps of one call go by.
struct call {
  const style_facts *facts;
  mark closing;
  size_t &mb_cur_max; // MB_CUR_MAX, or 0 until a byte first needs the locale
  bool restarts;      // style_shell: syntax anywhere quotes the argument
  const quote_options *options;
  const unsigned char *stops; // the run table of this call, tested with bit
  unsigned bit;
};

// A character: its bytes (0 or 1 for a single byte), whether it prints, shell syntax in it.
struct character {
  size_t size;
  bool printable;
  bool shell_syntax;
};

} // namespace

static constexpr bool is_one_of(const char *bytes, unsigned char byte) {
  for (; *bytes != '\0'; ++bytes)
    if (static_cast<unsigned char>(*bytes) == byte)
      return true;
  return false;
}

// The members of the classes from class_control to class_safe, in order.
constexpr const char *class_members[] = {
    "",   "\a\b\f\v", "\t\n\r\\",
    "'",  "?",        " !\"$&()*;<=>[^`|",
    "#~", "{}",       "%+,-./:]_0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"};

static constexpr byte_class class_of(unsigned char byte) {
  if (byte == '\0')
    return class_nul;
  for (unsigned k = class_control; k < class_other; ++k)
    if (is_one_of(class_members[k], byte))
      return static_cast<byte_class>(k);
  return class_other;
}

constexpr mark none = {"", 0}, apostrophe = {"'", 1}, double_quote = {"\"", 1};
constexpr byte_action I = act_itself, L = act_letter, N = act_nul, A = act_apostrophe,
                      T = act_trigraph, R = act_restart, C = act_character;

// Columns: NUL, BEL BS FF VT, TAB LF CR \\, ', ?, shell specials, # ~, { }, safe, the rest.
// clang-format off
constexpr style_facts styles[] = {
    /* literal */      {none,         none,         marks_fixed,                   false, {I, I, I, I, I, I, I, I, I, I}},
    /* shell */        {none,         none,         marks_fixed,                   false, {I, I, R, R, R, R, I, I, I, C}},
    /* shell-always */ {apostrophe,   apostrophe,   marks_fixed,                   false, {I, I, I, A, I, I, I, I, I, C}},
    /* c */            {double_quote, double_quote, marks_fixed,                   true,  {N, L, L, I, T, I, I, I, I, C}},
    /* escape */       {none,         none,         marks_fixed,                   true,  {N, L, L, I, I, I, I, I, I, C}},
    /* locale */       {none,         none,         marks_catalog,                 true,  {N, L, L, I, I, I, I, I, I, C}},
    /* clocale */      {none,         none,         marks_catalog_or_double_quote, true,  {N, L, L, I, I, I, I, I, I, C}},
};
// clang-format on
constexpr unsigned style_count = sizeof styles / sizeof styles[0];

static constexpr stop_table make_stop_table() {
  stop_table t{};
  for (unsigned b = 0; b < 256; ++b) {
    unsigned char byte = static_cast<unsigned char>(b);
    t.class_of[b] = class_of(byte);
    t.every_byte[b] = 0xFF;
    for (unsigned s = 0; s < style_count; ++s) {
      const style_facts &f = styles[s];
      byte_action a = f.action[class_of(byte)];
      // An escaping style stops where its closing quote may start: a fixed
      // one's first byte, or either ASCII quote, as untranslated marks do.
      bool closes = f.marks == marks_fixed ? f.closing.text[0] == static_cast<char>(byte) && b != 0
                                           : byte == '\'' || byte == '"';
      unsigned bit = a != act_itself || (f.escapes && closes) ? 1u << s : 0;
      t.any_locale[b] = static_cast<unsigned char>(t.any_locale[b] | bit);
      if (a != act_character || f.escapes)
        t.single_byte[b] = static_cast<unsigned char>(t.single_byte[b] | bit);
    }
  }
  return t;
}

constexpr stop_table stop = make_stop_table();

static void emit(output &out, char byte) {
  size_t at = out.length++;
  if (at < out.buffer_size)
    out.buffer[at] = byte;
}

static void emit_bytes(output &out, const char *bytes, size_t size) {
  if (out.length < out.buffer_size) {
    size_t room = out.buffer_size - out.length;
    memcpy(out.buffer + out.length, bytes, size < room ? size : room);
  }
  out.length += size;
}

static void emit_text(output &out, const char *text) {
  for (; *text != '\0'; ++text)
    emit(out, *text);
}

static void emit_ordinary(output &out, unsigned char byte, bool use_set,
                          const quote_options *options) {
  if (use_set && (options->extra_quoted[byte / 32] >> (byte % 32)) & 1)
    emit(out, '\\');
  emit(out, static_cast<char>(byte));
}

// A backslash and three octal digits, whatever the byte.
static void emit_octal(output &out, unsigned char byte) {
  emit(out, '\\');
  for (int shift = 6; shift >= 0; shift -= 3)
    emit(out, static_cast<char>('0' + ((byte >> shift) & 7)));
}

// Whether one of the eight bytes at p stops a run, in lookups that do not wait on one another.
static bool block_stops(const unsigned char *stops, unsigned bit, const unsigned char *p) {
  return ((stops[p[0]] | stops[p[1]] | stops[p[2]] | stops[p[3]] | stops[p[4]] | stops[p[5]] |
           stops[p[6]] | stops[p[7]]) &
          bit) != 0;
}

// Emits the bytes before the first that stops the run and returns their
// count. With room for all of bytes, a block is stored before its test: the
// rendering from a stop on has a byte at least for each byte, so what lies
// past the stop is stored over. The last block ends with the bytes, over
// some already tested; a block that fails its test holds a stop.
static size_t emit_run(output &out, const unsigned char *stops, unsigned bit, const char *bytes,
                       size_t size) {
  const unsigned char *p = reinterpret_cast<const unsigned char *>(bytes);
  bool room = out.length <= out.buffer_size && out.buffer_size - out.length >= size;
  char *to = room ? out.buffer + out.length : nullptr;
  size_t n = 0;
  if (size < 8) {
    for (; n < size && !(stops[p[n]] & bit); ++n)
      if (room)
        to[n] = bytes[n];
  } else {
    for (size_t at = 0;; at = n + 8 < size - 8 ? n + 8 : size - 8) {
      n = at;
      if (room)
        memcpy(to + at, p + at, 8);
      if (block_stops(stops, bit, p + at)) {
        while (!(stops[p[n]] & bit))
          ++n;
        break;
      }
      if (at == size - 8) {
        n = size;
        break;
      }
    }
  }
  if (room)
    out.length += n;
  else
    emit_bytes(out, bytes, n);
  return n;
}

// The character at bytes, in an argument ending at end; shell_syntax only with shell.
static character character_at(const char *bytes, const char *end, bool shell) {
  character ch = {0, true, false};
  mbstate_t state;
  memset(&state, 0, sizeof state);
  for (;;) {
    wchar_t wc;
    const char *at = bytes + ch.size;
    size_t n = mbrtowc(&wc, at, static_cast<size_t>(end - at), &state);
    if (n == 0)
      break;
    if (n == static_cast<size_t>(-1) || n == static_cast<size_t>(-2)) {
      ch.printable = false;
      // A sequence cut off by the end takes in what is left, up to a NUL.
      while (n == static_cast<size_t>(-2) && at != end && *at != '\0')
        ++at;
      ch.size = static_cast<size_t>(at - bytes);
      break;
    }
    // The bytes a shell takes for syntax are ASCII, so no other needs a search.
    for (size_t k = 1; shell && k < n; ++k)
      if (static_cast<unsigned char>(at[k]) < 0x80 &&
          is_one_of("[\\^`|", static_cast<unsigned char>(at[k])))
        ch.shell_syntax = true;
    ch.printable &= iswprint(static_cast<wint_t>(wc)) != 0;
    ch.size += n;
    if (mbsinit(&state))
      break;
  }
  return ch;
}

// Renders the character at arg + i as the locale groups and tests it; returns
// the bytes consumed, or 0 when style_shell meets syntax in it.
static size_t render_character(output &out, const call &c, const char *arg, size_t i, size_t size,
                               bool use_set) {
  unsigned char byte = static_cast<unsigned char>(arg[i]);
  bool printable;
  size_t m = 1;
  if (c.mb_cur_max > 1) {
    character ch = character_at(arg + i, arg + size, c.restarts);
    if (ch.shell_syntax)
      return 0;
    printable = ch.printable;
    if (ch.size > 1)
      m = ch.size;
  } else {
    printable = isprint(byte) != 0;
  }
  // The bytes of a character go unescaped or escaped together.
  if (c.facts->escapes && !printable) {
    for (size_t k = 0; k < m; ++k)
      emit_octal(out, static_cast<unsigned char>(arg[i + k]));
  } else if (m == 1) {
    emit_ordinary(out, byte, use_set, c.options);
  } else {
    for (size_t k = 0; k < m; ++k)
      emit(out, arg[i + k]);
  }
  return m;
}

// Renders the byte at arg + i that stopped a run, and what it starts; returns
// the bytes consumed, or 0 when style_shell must quote the argument.
static size_t render_stop(output &out, const call &c, const char *arg, size_t i, size_t size) {
  unsigned char byte = static_cast<unsigned char>(arg[i]);
  // A closing quote inside gets a backslash, and no second from the set.
  bool use_set = c.facts->escapes;
  if (use_set && c.closing.size != 0 && arg[i] == c.closing.text[0] && c.closing.size <= size - i &&
      memcmp(arg + i, c.closing.text, c.closing.size) == 0) {
    emit(out, '\\');
    use_set = false;
  }
  switch (c.facts->action[stop.class_of[byte]]) {
  case act_itself:
    emit_ordinary(out, byte, use_set, c.options);
    return 1;
  case act_letter: // BEL to CR are the bytes 7 to 13 in the order of these letters
    emit(out, '\\');
    emit(out, byte == '\\' ? '\\' : "abtnvfr"[byte - '\a']);
    return 1;
  case act_nul:
    emit_text(out, "\\00");
    emit_ordinary(out, '0', use_set, c.options);
    return 1;
  case act_apostrophe:
    emit_text(out, "'\\''");
    return 1;
  case act_trigraph: // a C compiler would read ??= and its kin as one character
    if (size - i > 2 && arg[i + 1] == '?' &&
        is_one_of("!'()-/<=>", static_cast<unsigned char>(arg[i + 2]))) {
      emit_text(out, "?\\?");
      emit_ordinary(out, static_cast<unsigned char>(arg[i + 2]), use_set, c.options);
      return 3;
    }
    emit_ordinary(out, byte, use_set, c.options);
    return 1;
  case act_restart:
    return 0;
  case act_character:
    break;
  }
  return render_character(out, c, arg, i, size, use_set);
}

// Renders arg after out, each run in one go and each byte that stops one
// by render_stop; returns false when style_shell must quote the argument.
static bool render_runs(output &out, call &c, const char *arg, size_t size) {
  size_t start = out.length;
  for (size_t i = 0; i < size;) {
    if (!(c.stops[static_cast<unsigned char>(arg[i])] & c.bit)) {
      i += emit_run(out, c.stops, c.bit, arg + i, size - i);
      continue;
    }
    if (c.mb_cur_max == 0)
      c.mb_cur_max = MB_CUR_MAX;
    if (!c.facts->escapes && c.mb_cur_max > 1 && c.stops == stop.single_byte) {
      // A plain style's runs may cross characters the stop is part of: start again.
      c.stops = stop.any_locale;
      out.length = start;
      i = 0;
    } else {
      size_t used = render_stop(out, c, arg, i, size);
      if (used == 0)
        return false;
      i += used;
    }
  }
  return true;
}

// The locale styles' quotation marks, looked up on every call, left first.
static void look_up_marks(const style_facts &f, mark &opening, mark &closing) {
  const char *left = translate(left_mark_key);
  const char *right = translate(right_mark_key);
  if (f.marks == marks_catalog_or_double_quote) {
    if (left == left_mark_key)
      left = "\"";
    if (right == right_mark_key)
      right = "\"";
  }
  opening = {left, strlen(left)};
  closing = {right, strlen(right)};
}

// Renders arg in style after out; returns false when style_shell must quote it.
static bool render_style(output &out, const char *arg, size_t size, unsigned style,
                         size_t &mb_cur_max, const quote_options *options) {
  const style_facts &f = styles[style];
  bool restarts = f.action[class_shell_special] == act_restart;
  // Empty, a first # or ~, a lone { or }: no byte alone needs the quotes.
  unsigned first =
      size != 0 ? stop.class_of[static_cast<unsigned char>(arg[0])] : unsigned{class_count};
  if (restarts &&
      (size == 0 || first == class_first_special || (first == class_brace && size == 1)))
    return false;
  mark opening = f.opening, closing = f.closing;
  if (f.marks != marks_fixed)
    look_up_marks(f, opening, closing);
  // A plain style changes only bytes that stop its single-byte runs,
  // whatever characters a locale makes of the rest; where runs would take
  // an extra-quoted byte or the closing quote's first, there are none.
  unsigned bit = 1u << style;
  const unsigned char *stops = stop.single_byte;
  if (f.escapes) {
    uint32_t any_quoted = 0;
    for (uint32_t word : options->extra_quoted)
      any_quoted |= word;
    unsigned char closing_first = static_cast<unsigned char>(closing.text[0]);
    if (any_quoted != 0 || (closing.size != 0 && !(stops[closing_first] & bit)))
      stops = stop.every_byte;
  }
  emit_text(out, opening.text);
  call c = {&f, closing, mb_cur_max, restarts, options, stops, bit};
  if (!render_runs(out, c, arg, size))
    return false;
  emit_text(out, closing.text);
  if (out.length < out.buffer_size)
    out.buffer[out.length] = '\0';
  return true;
}

size_t quote_render(char *buffer, size_t buffer_size, const char *arg, size_t arg_size,
                    quote_style style, const quote_options *options) {
  // Measured once, a terminated argument reads as one of exact length.
  if (arg_size == nul_terminated_size)
    arg_size = strlen(arg);
  // Nothing stops style_literal's runs, nor those of the values outside the enumeration.
  if (style == style_literal || style >= style_count) {
    if (buffer_size != 0)
      memcpy(buffer, arg, arg_size < buffer_size ? arg_size : buffer_size);
    if (arg_size < buffer_size)
      buffer[arg_size] = '\0';
    return arg_size;
  }
  output out = {buffer, buffer_size, 0};
  size_t mb_cur_max = 0;
  // What a shell would take for syntax is rendered again, quoted, once.
  while (!render_style(out, arg, arg_size, style, mb_cur_max, options)) {
    out.length = 0;
    style = style_shell_always;
  }
  return out.length;
}
