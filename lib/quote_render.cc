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
  class_other,         // the locale decides, on the character path
  class_count,
};

constexpr bool is_one_of(const char *bytes, unsigned char byte) {
  for (; *bytes != '\0'; ++bytes)
    if (static_cast<unsigned char>(*bytes) == byte)
      return true;
  return false;
}

constexpr byte_class class_of(unsigned char byte) {
  if (('0' <= byte && byte <= '9') || ('A' <= byte && byte <= 'Z') ||
      ('a' <= byte && byte <= 'z') || is_one_of("%+,-./:]_", byte))
    return class_safe;
  if (byte == '\0')
    return class_nul;
  if (is_one_of("\a\b\f\v", byte))
    return class_control;
  if (is_one_of("\t\n\r\\", byte))
    return class_spacing;
  if (byte == '\'')
    return class_apostrophe;
  if (byte == '?')
    return class_question;
  if (is_one_of(" !\"$&()*;<=>[^`|", byte))
    return class_shell_special;
  if (byte == '#' || byte == '~')
    return class_first_special;
  if (byte == '{' || byte == '}')
    return class_brace;
  return class_other;
}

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

// Everything a style decides, in value order. The values outside the
// enumeration render as style_literal.
struct style_facts {
  mark opening;
  mark closing;
  mark_source marks;
  bool escapes;
  byte_action action[class_count];
};

constexpr mark none = {"", 0};
constexpr mark apostrophe = {"'", 1};
constexpr mark double_quote = {"\"", 1};

constexpr byte_action I = act_itself, L = act_letter, N = act_nul, A = act_apostrophe,
                      T = act_trigraph, R = act_restart, C = act_character;

// The columns of action: NUL; BEL BS FF VT; TAB LF CR backslash; the
// apostrophe; the question mark; the shell specials; # ~; { }; the safe
// bytes; the rest.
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
constexpr size_t style_count = sizeof styles / sizeof styles[0];

// Which bytes render as themselves, by style, derived from the facts: bit s
// for style s in any locale, bit 8 + s for style s in a single-byte locale
// whose printable test passes the at sign. The closing-quote test needs the
// closing quote's first byte out of the runs.
using run_bits = uint16_t;

struct run_table {
  run_bits of[256];
  unsigned char class_of[256];
};

// Whether byte may start the closing quote of an escaping style: the first
// byte of a fixed one, or for marks from the catalog either ASCII quote,
// which untranslated marks start with; the runs leave it out, so that a
// table of the call's own is seldom needed.
constexpr bool is_closing_first(const style_facts &f, unsigned char byte) {
  if (f.marks != marks_fixed)
    return byte == '\'' || byte == '"';
  return f.closing.size != 0 && static_cast<unsigned char>(f.closing.text[0]) == byte;
}

constexpr run_table make_run_table() {
  run_table table{};
  for (unsigned b = 0; b < 256; ++b) {
    unsigned char byte = static_cast<unsigned char>(b);
    byte_class c = class_of(byte);
    table.class_of[b] = c;
    for (size_t s = 0; s < style_count; ++s) {
      const style_facts &f = styles[s];
      bool any = f.action[c] == act_itself && !(f.escapes && is_closing_first(f, byte));
      bool single = any || (f.action[c] == act_character && (!f.escapes || byte == '@'));
      table.of[b] =
          static_cast<run_bits>(table.of[b] | (any ? 1u << s : 0u) | (single ? 1u << (8 + s) : 0u));
    }
  }
  return table;
}

constexpr run_table runs = make_run_table();

constexpr int no_stop = 256;
constexpr int several_stops = -1;

// The bytes of one style's runs: a table and its bit, and, when at most one
// byte value stops a run, that value or no_stop, which lets a block be
// tested as a word. Both readings always agree.
struct run_set {
  const run_bits *table;
  run_bits bit;
  int lone_stop;
};

constexpr int lone_stop_of(const run_bits *table, run_bits bit) {
  int stop = no_stop;
  for (int b = 0; b < 256; ++b) {
    if (table[b] & bit)
      continue;
    if (stop != no_stop)
      return several_stops;
    stop = b;
  }
  return stop;
}

// What the engine derives from each style's facts before it runs.
struct style_runs {
  run_set any_locale;  // the bytes that render as themselves in every locale
  run_set single_byte; // those in a single-byte locale that prints the at sign
  bool restarts;       // whether a byte can make the style quote the argument
};

struct derived_table {
  style_runs of[style_count];
};

constexpr derived_table make_derived_table() {
  derived_table table{};
  for (size_t s = 0; s < style_count; ++s) {
    style_runs &d = table.of[s];
    run_bits any = static_cast<run_bits>(1u << s);
    run_bits single = static_cast<run_bits>(1u << (8 + s));
    d.any_locale = {runs.of, any, lone_stop_of(runs.of, any)};
    d.single_byte = {runs.of, single, lone_stop_of(runs.of, single)};
    for (byte_action a : styles[s].action)
      d.restarts = d.restarts || a == act_restart;
  }
  return table;
}

constexpr derived_table derived = make_derived_table();

// Whether the eight bytes at p all belong to the set. The eight lookups do
// not wait on one another, so a block costs little more than one byte.
inline bool block_in(const run_set &set, const unsigned char *p) {
  if (set.lone_stop != several_stops) {
    uint64_t word;
    memcpy(&word, p, 8);
    word ^= 0x0101010101010101u * static_cast<uint64_t>(set.lone_stop);
    return ((word - 0x0101010101010101u) & ~word & 0x8080808080808080u) == 0;
  }
  const run_bits *t = set.table;
  return (t[p[0]] & t[p[1]] & t[p[2]] & t[p[3]] & t[p[4]] & t[p[5]] & t[p[6]] & t[p[7]] &
          set.bit) != 0;
}

// The rendering so far: every byte is counted, but only those that fall
// inside the caller's buffer are stored.
struct output {
  char *buffer;
  size_t buffer_size;
  size_t length;
};

// What the steps of one call go by: the style's facts, its closing quote as
// this call has it, and the locale's MB_CUR_MAX.
struct plan {
  const style_facts *facts;
  bool restarts;
  mark closing;
  size_t mb_cur_max;
};

} // namespace

static void emit(output &out, char byte) {
  if (out.length < out.buffer_size)
    out.buffer[out.length] = byte;
  ++out.length;
}

static void emit_mark(output &out, const mark &m) {
  if (m.size == 1 && out.length < out.buffer_size) {
    out.buffer[out.length++] = m.text[0];
    return;
  }
  for (size_t k = 0; k < m.size; ++k)
    emit(out, m.text[k]);
}

// Emits size bytes that render as themselves, storing those that fit.
static void emit_bytes(output &out, const char *bytes, size_t size) {
  if (size != 0 && out.length < out.buffer_size) {
    size_t room = out.buffer_size - out.length;
    memcpy(out.buffer + out.length, bytes, size < room ? size : room);
  }
  out.length += size;
}

// The length of the stretch at the start of bytes that belongs to set,
// stored at to as it is scanned when store, to having room for size bytes.
// The last block may overlap bytes already seen, which spares a loop over
// the few left. Unless exact, a stretch that ends inside a block of eight
// may be reported as ending at the block's start.
template <bool store, bool exact = true>
static inline size_t scan_run(char *to, const run_set &set, const char *bytes, size_t size) {
  const unsigned char *p = reinterpret_cast<const unsigned char *>(bytes);
  size_t n = 0;
  while (size - n >= 8 && block_in(set, p + n)) {
    if (store)
      memcpy(to + n, p + n, 8);
    n += 8;
  }
  if (!exact && size - n >= 8)
    return n;
  if (size - n < 8 && n != size && size >= 8 && block_in(set, p + size - 8)) {
    if (store)
      memcpy(to + size - 8, p + size - 8, 8);
    return size;
  }
  while (n < size && (set.table[p[n]] & set.bit)) {
    if (store)
      to[n] = bytes[n];
    ++n;
  }
  return n;
}

// Emits the stretch at the start of bytes that belongs to set, and returns
// its length. With room in the buffer for all of bytes, the stretch is
// stored as it is scanned.
static inline size_t emit_run(output &out, const run_set &set, const char *bytes, size_t size) {
  if (set.lone_stop == no_stop) {
    emit_bytes(out, bytes, size);
    return size;
  }
  if (out.length <= out.buffer_size && out.buffer_size - out.length >= size) {
    size_t n = scan_run<true>(out.buffer + out.length, set, bytes, size);
    out.length += n;
    return n;
  }
  size_t n = scan_run<false>(nullptr, set, bytes, size);
  emit_bytes(out, bytes, n);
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

static inline void emit_octal(output &out, unsigned char byte) {
  emit(out, '\\');
  emit(out, static_cast<char>('0' + (byte >> 6)));
  emit(out, static_cast<char>('0' + ((byte >> 3) & 7)));
  emit(out, static_cast<char>('0' + (byte & 7)));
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

// The character that starts at bytes in a multibyte locale, in an argument
// that ends at end, as the locale groups the bytes: its size, 0 or 1 unless
// it spans several bytes, and whether it can be shown as it is. With shell,
// which shows every character as it is, shell_tail tells instead whether a
// character of several bytes has a byte after its first that a shell would
// take for syntax: an ASCII one, so the others need no search.
struct character {
  size_t size;
  bool printable;
  bool shell_tail;
};

static inline character character_at(const char *bytes, const char *end, bool shell) {
  character c = {0, true, false};
  const char *from = bytes;
  mbstate_t state;
  memset(&state, 0, sizeof state);
  for (;;) {
    wchar_t wc;
    size_t n = mbrtowc(&wc, from, static_cast<size_t>(end - from), &state);
    if (n == 0)
      break;
    if (n == static_cast<size_t>(-1) || n == static_cast<size_t>(-2)) {
      c.printable = false;
      // A sequence cut off by the end takes in what is left, up to a NUL.
      while (n == static_cast<size_t>(-2) && from != end && *from != '\0')
        ++from;
      break;
    }
    for (size_t k = 1; shell && k < n; ++k) {
      unsigned char tail = static_cast<unsigned char>(from[k]);
      if (tail < 0x80 && is_one_of("[\\^`|", tail))
        c.shell_tail = true;
    }
    from += n;
    if (!shell)
      c.printable &= iswprint(static_cast<wint_t>(wc)) != 0;
    if (mbsinit(&state))
      break;
  }
  c.size = static_cast<size_t>(from - bytes);
  return c;
}

// Renders the byte at arg + i in a single-byte locale, where it is a
// character of its own.
static size_t render_character(output &out, const plan &p, const char *arg, size_t i, bool use_set,
                               const quote_options *options) {
  bool escapes = p.facts->escapes;
  unsigned char byte = static_cast<unsigned char>(arg[i]);
  bool printable = isprint(byte) != 0;
  if (escapes && !printable)
    emit_octal(out, byte);
  else
    emit_ordinary(out, byte, escapes && use_set, options);
  return 1;
}

// Whether the closing quote starts at arg + i, where it must not end the
// quoted text early.
static bool closing_at(const plan &p, const char *arg, size_t i, size_t size) {
  const mark &closing = p.closing;
  return p.facts->escapes && closing.size != 0 && arg[i] == closing.text[0] &&
         (closing.size == 1 ||
          (size - i >= closing.size && memcmp(arg + i, closing.text, closing.size) == 0));
}

// Emits the bytes of a character of several bytes: as they are, or as
// octal escapes when octal.
static inline void emit_character(output &out, const char *bytes, size_t size, bool octal) {
  if (octal) {
    for (size_t k = 0; k < size; ++k)
      emit_octal(out, static_cast<unsigned char>(bytes[k]));
  } else if (size <= 4 && out.length + size <= out.buffer_size) {
    // The pairs of bytes at either end cover a character of up to four.
    char *to = out.buffer + out.length;
    memcpy(to, bytes, 2);
    memcpy(to + size - 2, bytes + size - 2, 2);
    out.length += size;
  } else {
    emit_bytes(out, bytes, size);
  }
}

// Whether the closing quote of a style can start with a byte that starts a
// character: only one from the catalog can.
constexpr bool fixed_closing_starts_character() {
  for (const style_facts &f : styles)
    if (f.marks == marks_fixed && f.closing.size != 0 &&
        class_of(static_cast<unsigned char>(f.closing.text[0])) == class_other)
      return true;
  return false;
}
static_assert(!fixed_closing_starts_character());

// Renders the characters from arg + i on in a multibyte locale, for as long
// as each is followed by a byte that starts another: one step each, with
// its closing-quote test when the closing quote comes from the catalog.
// Returns the bytes consumed, or 0 when style_shell must quote the argument.
template <bool escapes, bool shell, bool catalog_marks>
static size_t render_characters(output &out, const plan &p, run_set run, const char *arg, size_t i,
                                size_t size, const quote_options *options) {
  const char *at = arg + i, *end = arg + size;
  // The first byte of the closing quote, a NUL when there is none: a
  // character never starts with one here.
  char closing_first = catalog_marks ? p.closing.text[0] : '\0';
  do {
    // Once the closing quote has its backslash, its first byte needs no
    // other from the extra-quoted set.
    bool closing = catalog_marks && *at == closing_first &&
                   closing_at(p, arg, static_cast<size_t>(at - arg), size);
    if (closing)
      emit(out, '\\');
    character c = character_at(at, end, shell);
    if (shell && c.shell_tail)
      return 0;
    if (c.size > 1) {
      emit_character(out, at, c.size, escapes && !c.printable);
      at += c.size;
    } else {
      unsigned char byte = static_cast<unsigned char>(*at);
      if (escapes && !c.printable)
        emit_octal(out, byte);
      else
        emit_ordinary(out, byte, escapes && !closing, options);
      ++at;
    }
    // The few bytes of a run between two characters, one by one.
    for (; at != end && (run.table[static_cast<unsigned char>(*at)] & run.bit); ++at)
      emit(out, *at);
  } while (at != end && runs.class_of[static_cast<unsigned char>(*at)] == class_other);
  return static_cast<size_t>(at - arg) - i;
}

// The above for the style of p.
static size_t render_multibyte(output &out, const plan &p, run_set run, const char *arg, size_t i,
                               size_t size, const quote_options *options) {
  if (p.facts->escapes && p.facts->marks != marks_fixed)
    return render_characters<true, false, true>(out, p, run, arg, i, size, options);
  if (p.facts->escapes)
    return render_characters<true, false, false>(out, p, run, arg, i, size, options);
  if (p.restarts)
    return render_characters<false, true, false>(out, p, run, arg, i, size, options);
  return render_characters<false, false, false>(out, p, run, arg, i, size, options);
}

// Whether an escaping style takes action on some byte.
constexpr bool escaping_style_does(byte_action action) {
  for (const style_facts &f : styles)
    for (byte_action a : f.action)
      if (f.escapes && a == action)
        return true;
  return false;
}
static_assert(!escaping_style_does(act_apostrophe));

// The closing-quote test at arg + i: a backslash if the closing quote starts
// there. Returns whether the byte may still take one from the extra-quoted
// set, which it may not after that backslash: a second one would escape the
// first.
static inline bool closing_tested(output &out, const plan &p, const char *arg, size_t i,
                                  size_t size) {
  if (!closing_at(p, arg, i, size))
    return p.facts->escapes;
  emit(out, '\\');
  return false;
}

// Renders the byte at arg + i, which a run has stopped at, and what it
// starts, after the closing-quote test; returns the bytes consumed, or 0
// when style_shell must quote the argument.
template <bool multibyte>
static size_t render_step(output &out, const plan &p, run_set run, const char *arg, size_t i,
                          size_t size, const quote_options *options) {
  unsigned char byte = static_cast<unsigned char>(arg[i]);
  bool escapes = p.facts->escapes;
  switch (p.facts->action[runs.class_of[byte]]) {
  case act_itself:
    emit_ordinary(out, byte, closing_tested(out, p, arg, i, size), options);
    return 1;
  case act_letter:
    closing_tested(out, p, arg, i, size);
    emit(out, '\\');
    emit(out, escape_letter(byte));
    return 1;
  case act_nul:
    closing_tested(out, p, arg, i, size);
    emit_mark(out, {"\\00", 3});
    emit_ordinary(out, '0', escapes, options);
    return 1;
  case act_apostrophe:
    // Only plain styles do this, and they have no closing-quote test.
    emit_mark(out, {"'\\''", 4});
    return 1;
  case act_trigraph: {
    bool use_set = closing_tested(out, p, arg, i, size);
    // A C compiler would read ??= and its kin as one character.
    if (size - i > 2 && arg[i + 1] == '?' &&
        is_one_of("!'()-/<=>", static_cast<unsigned char>(arg[i + 2]))) {
      emit_mark(out, {"?\\?", 3});
      emit_ordinary(out, static_cast<unsigned char>(arg[i + 2]), escapes, options);
      return 3;
    }
    emit_ordinary(out, byte, use_set, options);
    return 1;
  }
  case act_restart:
    return 0;
  case act_character:
    break;
  }
  // A stretch of multibyte characters makes the closing-quote test of each.
  if constexpr (multibyte)
    return render_multibyte(out, p, run, arg, i, size, options);
  else
    return render_character(out, p, arg, i, closing_tested(out, p, arg, i, size), options);
}

// Whether the closing quote's first byte or an extra-quoted byte would
// join the runs of bits.
static inline bool runs_take_quoted(unsigned bits, const mark &closing,
                                    const quote_options *options) {
  // Read as four words of 64 bits, the set is tested in fewer steps.
  const uint32_t *set = options->extra_quoted;
  uint64_t w0, w1, w2, w3;
  memcpy(&w0, set, 8);
  memcpy(&w1, set + 2, 8);
  memcpy(&w2, set + 4, 8);
  memcpy(&w3, set + 6, 8);
  if ((w0 | w1 | w2 | w3) != 0)
    return true;
  return closing.size != 0 && (runs.of[static_cast<unsigned char>(closing.text[0])] & bits);
}

// The table with those bytes left out of the runs of bits.
static void leave_out_quoted(run_bits (&own)[256], unsigned bits, const mark &closing,
                             const quote_options *options) {
  memcpy(own, runs.of, sizeof own);
  for (unsigned b = 0; b < 256; ++b)
    if (is_extra_quoted(options, static_cast<unsigned char>(b)))
      own[b] = static_cast<run_bits>(own[b] & ~bits);
  if (closing.size != 0) {
    unsigned char first = static_cast<unsigned char>(closing.text[0]);
    own[first] = static_cast<run_bits>(own[first] & ~bits);
  }
}

// The quotation marks of the locale styles, looked up on every call, the
// left one first.
static void look_up_marks(const style_facts &facts, mark &opening, mark &closing) {
  const char *left = translate(left_mark_key);
  const char *right = translate(right_mark_key);
  if (facts.marks == marks_catalog_or_double_quote) {
    if (left == left_mark_key)
      left = "\"";
    if (right == right_mark_key)
      right = "\"";
  }
  opening = {left, strlen(left)};
  closing = {right, strlen(right)};
}

// What makes style_shell quote an argument that no byte of it does alone:
// being empty, a first # or ~, a lone { or }.
static bool needs_quotes_as_a_whole(const char *arg, size_t size) {
  if (size == 0)
    return true;
  byte_class first = static_cast<byte_class>(runs.class_of[static_cast<unsigned char>(arg[0])]);
  return first == class_first_special || (first == class_brace && size == 1);
}

// What render_steps returns when style_shell finds that the argument needs
// quotes after all: no rendering is that long.
constexpr size_t needs_quotes = SIZE_MAX;

// Renders the bytes from arg + i on by runs of run and the steps at their
// stops, and returns the length of the rendering so far, or needs_quotes.
template <bool multibyte>
static size_t render_steps_in(output out, const plan &p, run_set run, const char *arg, size_t i,
                              size_t size, const quote_options *options) {
  while (i < size) {
    // Characters often follow one another with no run between them.
    if (run.table[static_cast<unsigned char>(arg[i])] & run.bit) {
      i += emit_run(out, run, arg + i, size - i);
      if (i == size)
        break;
    }
    output step = out;
    size_t used = render_step<multibyte>(step, p, run, arg, i, size, options);
    if (used == 0)
      return needs_quotes;
    out = step;
    i += used;
  }
  return out.length;
}

// The above for the locale: instantiated apart, the steps of a single-byte
// locale keep their registers to themselves. Taking the rendering and the
// plan as values, it leaves its caller no object whose address escapes.
static size_t render_steps(output out, const plan p, run_set run, const char *arg, size_t i,
                           size_t size, const quote_options *options) {
  if (p.mb_cur_max > 1)
    return render_steps_in<true>(out, p, run, arg, i, size, options);
  return render_steps_in<false>(out, p, run, arg, i, size, options);
}

// Passed for the bytes that the first run took: none yet, not even the
// opening quote.
constexpr size_t not_started = SIZE_MAX;

using renderer = size_t (*)(char *, size_t, const char *, size_t, const quote_options *, size_t);

template <size_t style>
static size_t render(char *buffer, size_t buffer_size, const char *arg, size_t size,
                     const quote_options *options, renderer rest);

// The whole rendering of style_shell_always, for an argument that needs the
// quotes of a shell.
static size_t render_quoted(char *buffer, size_t buffer_size, const char *arg, size_t size,
                            const quote_options *options);

// Renders the bytes from arg + i on, where the first run of the argument
// stopped, and the closing quote, with the runs that the call has settled.
// The first stop asks the locale which runs hold from there. In a
// single-byte locale every byte is a character of its own, and an at sign
// that the locale prints joins the runs of the escaping styles. In a
// multibyte one the first run of a plain style may have crossed a
// character that takes in the stop, so its steps start again from the
// argument's first byte.
template <size_t style>
static inline size_t render_rest(output out, size_t opening_size, const mark &closing,
                                 const run_set &any_locale, const run_set &single_byte,
                                 const char *arg, size_t i, size_t size,
                                 const quote_options *options) {
  constexpr const style_facts &facts = styles[style];
  constexpr bool restarts = derived.of[style].restarts;
  if (i < size) {
    size_t mb_cur_max = MB_CUR_MAX;
    bool single = mb_cur_max == 1 && (!facts.escapes || isprint('@'));
    if (single && restarts &&
        facts.action[runs.class_of[static_cast<unsigned char>(arg[i])]] == act_restart)
      return render_quoted(out.buffer, out.buffer_size, arg, size, options);
    if (single && facts.escapes &&
        (single_byte.table[static_cast<unsigned char>(arg[i])] & single_byte.bit)) {
      // Mostly an at sign that the first run stopped at, with more of the
      // run behind it: where all that is left fits, it is stored as it is
      // scanned.
      size_t n;
      if (out.length <= out.buffer_size && out.buffer_size - out.length >= size - i) {
        n = scan_run<true>(out.buffer + out.length, single_byte, arg + i, size - i);
        out.length += n;
      } else {
        n = scan_run<false>(nullptr, single_byte, arg + i, size - i);
        emit_bytes(out, arg + i, n);
      }
      i += n;
    }
    if (mb_cur_max > 1 && !facts.escapes) {
      out.length = opening_size;
      i = 0;
    }
    if (i < size) {
      out.length = render_steps(out, {&facts, restarts, closing, mb_cur_max},
                                single ? single_byte : any_locale, arg, i, size, options);
      // A shell would take a byte of the argument for syntax: quote all of it.
      if (out.length == needs_quotes)
        return render_quoted(out.buffer, out.buffer_size, arg, size, options);
    }
  }
  emit_mark(out, closing);
  if (out.length < out.buffer_size)
    out.buffer[out.length] = '\0';
  return out.length;
}

// Renders the argument in style, instantiated for each, so that its facts
// are constants here; first_run is the length of the first run when the
// common case has stored the opening quote and that run, having found room
// for all of the argument, fixed marks and no extra-quoted byte. The bytes
// go by runs of those that render as themselves, each followed by a step
// that renders the byte it stopped at.
//
// A plain style's bytes render as themselves whatever the locale when no
// byte stops its single-byte run, so its first run takes those; an escaping
// style's first run those that render as themselves in every locale.
template <size_t style>
static size_t render_from(char *buffer, size_t buffer_size, const char *arg, size_t size,
                          const quote_options *options, size_t first_run) {
  constexpr const style_facts &facts = styles[style];
  constexpr style_runs derived_runs = derived.of[style];
  if (first_run != not_started) {
    output out = {buffer, buffer_size, facts.opening.size + first_run};
    return render_rest<style>(out, facts.opening.size, facts.closing, derived_runs.any_locale,
                              derived_runs.single_byte, arg, first_run, size, options);
  }
  // Measured once, a terminated argument reads as one of exact length: the
  // steps look no further than its NUL either way.
  if (size == nul_terminated_size)
    size = strlen(arg);
  if (derived_runs.restarts && needs_quotes_as_a_whole(arg, size))
    return render_quoted(buffer, buffer_size, arg, size, options);
  mark opening = facts.opening, closing = facts.closing;
  if (facts.marks != marks_fixed)
    look_up_marks(facts, opening, closing);
  run_bits own[256];
  run_set any_locale = derived_runs.any_locale, single_byte = derived_runs.single_byte;
  if (facts.escapes && runs_take_quoted(any_locale.bit | single_byte.bit, closing, options)) {
    leave_out_quoted(own, any_locale.bit | single_byte.bit, closing, options);
    any_locale = {own, any_locale.bit, several_stops};
    single_byte = {own, single_byte.bit, several_stops};
  }
  output out = {buffer, buffer_size, 0};
  emit_mark(out, opening);
  size_t i = emit_run(out, facts.escapes ? any_locale : single_byte, arg, size);
  return render_rest<style>(out, opening.size, closing, any_locale, single_byte, arg, i, size,
                            options);
}

// The common case before anything that needs a frame of its own: an
// argument of known length that is one run between fixed marks. Otherwise
// rest, which is render_from<style>, takes over where the first run
// stopped; passed in rather than named, it cannot be merged into this
// function, which then keeps no registers and no frame of its own.
template <size_t style>
static size_t render(char *buffer, size_t buffer_size, const char *arg, size_t size,
                     const quote_options *options, renderer rest) {
  constexpr const style_facts &facts = styles[style];
  constexpr style_runs derived_runs = derived.of[style];
  size_t first_run = not_started;
  // Room for the marks, the argument and the terminating NUL, which a
  // terminated argument, its size given as the largest there is, never has.
  constexpr size_t marks_size = facts.opening.size + facts.closing.size;
  static_assert(nul_terminated_size == SIZE_MAX);
  if (facts.marks == marks_fixed && buffer_size > marks_size && buffer_size - marks_size > size &&
      !(derived_runs.restarts && needs_quotes_as_a_whole(arg, size)) &&
      !(facts.escapes &&
        runs_take_quoted(derived_runs.any_locale.bit | derived_runs.single_byte.bit, facts.closing,
                         options))) {
    const run_set &run = facts.escapes ? derived_runs.any_locale : derived_runs.single_byte;
    // All of it fits: the marks are stored as they stand.
    memcpy(buffer, facts.opening.text, facts.opening.size);
    if (run.lone_stop == no_stop) {
      memcpy(buffer + facts.opening.size, arg, size);
      first_run = size;
    } else {
      // An escaping style's steps take over from wherever the run ends.
      first_run = scan_run<true, !facts.escapes>(buffer + facts.opening.size, run, arg, size);
    }
    if (first_run == size) {
      memcpy(buffer + facts.opening.size + size, facts.closing.text, facts.closing.size);
      buffer[marks_size + size] = '\0';
      return marks_size + size;
    }
  }
  return rest(buffer, buffer_size, arg, size, options, first_run);
}

static size_t render_quoted(char *buffer, size_t buffer_size, const char *arg, size_t size,
                            const quote_options *options) {
  return render<style_shell_always>(buffer, buffer_size, arg, size, options,
                                    render_from<style_shell_always>);
}

using common_case = size_t (*)(char *, size_t, const char *, size_t, const quote_options *,
                               renderer);
constexpr common_case common_cases[] = {render<0>, render<1>, render<2>, render<3>,
                                        render<4>, render<5>, render<6>};
constexpr renderer renderers[] = {render_from<0>, render_from<1>, render_from<2>, render_from<3>,
                                  render_from<4>, render_from<5>, render_from<6>};
static_assert(sizeof common_cases / sizeof common_cases[0] == style_count);
static_assert(sizeof renderers / sizeof renderers[0] == style_count);

size_t quote_render(char *buffer, size_t buffer_size, const char *arg, size_t arg_size,
                    quote_style style, const quote_options *options) {
  size_t s = style < style_count ? style : style_literal;
  return common_cases[s](buffer, buffer_size, arg, arg_size, options, renderers[s]);
}
