// The command in a real UTF-8 locale, with the catalogs compiled into the
// build tree: each language's help, diagnostics, quotation marks and banner,
// the help's layout measured in display columns, and the fall-back to
// English where no catalog applies.

#include "config.h"
#include "run_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <locale.h>
#include <set>
#include <sstream>
#include <stdlib.h>
#include <string>
#include <vector>
#include <wchar.h>

static run_request localetest_request(const std::string &locale, const std::string &language,
                                      std::vector<std::string> args) {
  run_request request;
  request.program = VORL_LOCALETEST_BINARY;
  request.argv.push_back("vorl");
  for (auto &a : args)
    request.argv.push_back(std::move(a));
  // The UTF-8 locale is the one compiled into the build tree.
  request.env = {"LC_ALL=" + locale, "LANGUAGE=" + language, "LOCPATH=" VORL_TEST_LOCPATH,
                 "PATH=/usr/bin:/bin"};
  return request;
}

// The languages built, as po/LINGUAS names them.
static std::vector<std::string> built_languages() {
  std::ifstream file(VORL_LINGUAS_FILE);
  std::vector<std::string> languages;
  std::string line;
  while (std::getline(file, line)) {
    std::istringstream words(line.substr(0, line.find('#')));
    for (std::string word; words >> word;)
      languages.push_back(word);
  }
  return languages;
}

// The texts one language shows, each as it reaches the terminal.
struct language_texts {
  const char *language;
  std::string usage_line;
  std::string range_sentence;
  std::string bug_line;
  std::string try_help;
  std::string invalid_adjustment; // for the adjustment 5x
  std::string missing_command;
  std::string copyright_sign;
  std::string written_by;
  std::string write_error;
};

const std::string bug_address = VORL_BUG_ADDRESS;
const std::string author = VORL_AUTHOR;

const language_texts german = {
    "de",
    "Aufruf: vorl [OPTION] [BEFEHL [ARGUMENT]...]\n",
    "Sie reicht von -20 (günstigste Zuteilung)\nbis 19 (ungünstigste).\n",
    "\nFehler bitte an <" + bug_address + "> melden.\n",
    "„vorl --help“ gibt weitere Informationen.\n",
    "vorl: ungültige Anpassung „5x“\n",
    "vorl: zu einer Anpassung muss ein Befehl angegeben werden\n",
    "Copyright © ",
    "Geschrieben von " + author + ".\n",
    "vorl: Schreibfehler: ",
};

const language_texts french = {
    "fr",
    "Utilisation\u00a0: vorl [OPTION] [COMMANDE [ARG]...]\n",
    "La vorlness va de -20 (ordonnancement le plus favorable)\nà 19 (le moins favorable).\n",
    "\nSignalez les anomalies à <" + bug_address + ">.\n",
    "Pour en savoir davantage, faites «\u00a0vorl --help\u00a0».\n",
    "vorl: ajustement «\u00a05x\u00a0» non valable\n",
    "vorl: une commande doit être indiquée avec un ajustement\n",
    "Copyright © ",
    "Écrit par " + author + ".\n",
    "vorl: erreur d'écriture: ",
};

const language_texts english = {
    "en",
    "Usage: vorl [OPTION] [COMMAND [ARG]...]\n",
    "Vorlnesses range from\n-20 (most favorable scheduling) to 19 (least favorable).\n",
    "\nReport bugs to <" + bug_address + ">.\n",
    "Try `vorl --help' for more information.\n",
    "vorl: invalid adjustment `5x'\n",
    "vorl: a command must be given with an adjustment\n",
    "Copyright (C) ",
    "Written by " + author + ".\n",
    "vorl: write error: ",
};

// One row for every other catalog of po/LINGUAS, each with the language's
// own quotation marks around the quoted operand and in the try-help line.
const language_texts other_languages[] = {
    {"es", "Uso: vorl [OPCIÓN] [ORDEN [ARG]...]\n",
     "La vorlness va desde -20 (planificación más favorable) hasta 19\n(menos favorable).\n",
     "\nComunique los errores a <" + bug_address + ">.\n",
     "Pruebe «vorl --help» para más información.\n", "vorl: ajuste «5x» no válido\n",
     "vorl: con un ajuste debe indicarse una orden\n", "Copyright © ",
     "Escrito por " + author + ".\n", "vorl: error de escritura: "},
    {"it", "Uso: vorl [OPZIONE] [COMANDO [ARG]...]\n",
     "La vorlness va da -20 (pianificazione più favorevole) a 19 (meno\nfavorevole).\n",
     "\nSegnalare i bug a <" + bug_address + ">.\n",
     "Usare «vorl --help» per ulteriori informazioni.\n", "vorl: regolazione «5x» non valida\n",
     "vorl: con una regolazione occorre indicare un comando\n", "Copyright © ",
     "Scritto da " + author + ".\n", "vorl: errore di scrittura: "},
    {"pt_BR", "Uso: vorl [OPÇÃO] [COMANDO [ARG]...]\n",
     "A vorlness vai de\n-20 (escalonamento mais favorável) a 19 (menos favorável).\n",
     "\nInforme erros para <" + bug_address + ">.\n",
     "Experimente “vorl --help” para mais informações.\n", "vorl: ajuste inválido “5x”\n",
     "vorl: um comando deve ser informado junto com um ajuste\n", "Copyright © ",
     "Escrito por " + author + ".\n", "vorl: erro de escrita: "},
    {"ru", "Использование: vorl [ПАРАМЕТР] [КОМАНДА [АРГУМЕНТ]...]\n",
     "Значения лежат в диапазоне от -20 (самое\n"
     "благоприятное планирование) до 19 (самое неблагоприятное).\n",
     "\nОб ошибках сообщайте по адресу <" + bug_address + ">.\n",
     "Для получения дополнительной информации выполните «vorl --help».\n",
     "vorl: недопустимая поправка «5x»\n", "vorl: вместе с поправкой должна быть указана команда\n",
     "Copyright © ", "Автор: " + author + ".\n", "vorl: ошибка записи: "},
    {"uk", "Використання: vorl [ПАРАМЕТР] [КОМАНДА [АРГУМЕНТ]...]\n",
     "Значення лежать у межах від -20 (найсприятливіше\nпланування) до 19 (найменш сприятливе).\n",
     "\nПро помилки повідомляйте на адресу <" + bug_address + ">.\n",
     "Щоб дізнатися більше, виконайте «vorl --help».\n", "vorl: неприпустима поправка «5x»\n",
     "vorl: разом із поправкою слід вказати команду\n", "Copyright © ", "Автор: " + author + ".\n",
     "vorl: помилка запису: "},
    {"pl", "Składnia: vorl [OPCJA] [POLECENIE [ARG]...]\n",
     "Wartości vorlness wynoszą od -20 (najkorzystniejsze\n"
     "szeregowanie) do 19 (najmniej korzystne).\n",
     "\nBłędy prosimy zgłaszać na adres <" + bug_address + ">.\n",
     "Więcej informacji można uzyskać poleceniem „vorl --help”.\n",
     "vorl: nieprawidłowa korekta „5x”\n", "vorl: wraz z korektą należy podać polecenie\n",
     "Copyright © ", "Autor: " + author + ".\n", "vorl: błąd zapisu: "},
    {"cs", "Použití: vorl [PŘEPÍNAČ] [PŘÍKAZ [ARG]...]\n",
     "Hodnoty\nvorlness sahají od -20 (nejpříznivější plánování) do 19 (nejméně\npříznivé).\n",
     "\nChyby hlaste na adresu <" + bug_address + ">.\n",
     "Více informací získáte příkazem „vorl --help“.\n", "vorl: neplatná úprava „5x“\n",
     "vorl: s úpravou je třeba zadat příkaz\n", "Copyright © ", "Autor: " + author + ".\n",
     "vorl: chyba zápisu: "},
    {"nl", "Gebruik: vorl [OPTIE] [OPDRACHT [ARGUMENT]...]\n",
     "De\nvorlness loopt van -20 (gunstigste planning) tot 19 (ongunstigste).\n",
     "\nMeld fouten aan <" + bug_address + ">.\n", "Typ “vorl --help” voor meer informatie.\n",
     "vorl: ongeldige aanpassing “5x”\n",
     "vorl: bij een aanpassing moet een opdracht gegeven worden\n", "Copyright © ",
     "Geschreven door " + author + ".\n", "vorl: schrijffout: "},
    {"sv", "Användning: vorl [FLAGGA] [KOMMANDO [ARG]...]\n",
     "Vorlness går från\n-20 (mest gynnsam schemaläggning) till 19 (minst gynnsam).\n",
     "\nRapportera fel till <" + bug_address + ">.\n",
     "Försök med ”vorl --help” för mer information.\n", "vorl: ogiltig justering ”5x”\n",
     "vorl: ett kommando måste anges tillsammans med en justering\n", "Copyright © ",
     "Skrivet av " + author + ".\n", "vorl: skrivfel: "},
    {"tr", "Kullanım: vorl [SEÇENEK] [KOMUT [ARG]...]\n",
     "Vorlness değerleri -20 (en elverişli zamanlama) ile 19 (en az\nelverişli) arasındadır.\n",
     "\nHataları <" + bug_address + "> adresine bildirin.\n",
     "Daha fazla bilgi için “vorl --help” yazın.\n", "vorl: geçersiz ayar “5x”\n",
     "vorl: bir ayarla birlikte bir komut verilmelidir\n", "Copyright © ",
     "Yazan: " + author + ".\n", "vorl: yazma hatası: "},
    {"ja", "使い方: vorl [OPTION] [COMMAND [ARG]...]\n",
     "vorlness の範囲は -20 (最も有利な\nスケジューリング) から 19 (最も不利) までです。\n",
     "\nバグは <" + bug_address + "> に報告してください。\n",
     "詳しくは「vorl --help」を実行してください。\n", "vorl: 無効な調整値「5x」\n",
     "vorl: 調整値を指定するときはコマンドも指定してください\n", "Copyright © ",
     "作者: " + author + "\n", "vorl: 書き込みエラー: "},
    {"zh_CN", "用法：vorl [OPTION] [COMMAND [ARG]...]\n",
     "vorlness 的范围是\n从 -20（最有利的调度）到 19（最不利的调度）。\n",
     "\n请将错误报告至 <" + bug_address + ">。\n", "请尝试执行“vorl --help”来获取更多信息。\n",
     "vorl: 无效的调整值“5x”\n", "vorl: 指定调整值时必须给出命令\n", "Copyright © ",
     "作者：" + author + "。\n", "vorl: 写入错误: "},
    {"ko", "사용법: vorl [OPTION] [COMMAND [ARG]...]\n",
     "vorlness의 범위는 -20(가장 유리한 스케줄링)부터\n19(가장 불리한 스케줄링)까지입니다.\n",
     "\n버그는 <" + bug_address + "> 주소로 알려 주십시오.\n",
     "더 많은 정보를 보려면 “vorl --help” 명령을 실행하십시오.\n", "vorl: 잘못된 조정값 “5x”\n",
     "vorl: 조정값을 지정하려면 명령도 주어야 합니다\n", "Copyright © ",
     "만든 사람: " + author + ".\n", "vorl: 쓰기 오류: "},
};

// Every text of one language, in a UTF-8 locale with LANGUAGE set.
static void expect_language(const std::string &locale, const std::string &language,
                            const language_texts &texts) {
  SCOPED_TRACE("LC_ALL=" + locale + " LANGUAGE=" + language);

  run_result help = run_program(localetest_request(locale, language, {"--help"}));
  EXPECT_EQ(help.status, 0) << describe(help);
  EXPECT_EQ(help.out.substr(0, texts.usage_line.size()), texts.usage_line) << describe(help);
  EXPECT_NE(help.out.find(texts.range_sentence), std::string::npos) << describe(help);
  EXPECT_NE(help.out.find("  -n, --adjustment=N   "), std::string::npos) << describe(help);
  ASSERT_GE(help.out.size(), texts.bug_line.size());
  EXPECT_EQ(help.out.substr(help.out.size() - texts.bug_line.size()), texts.bug_line);
  EXPECT_EQ(help.err, "");

  // The parser's own diagnostic comes from the system's catalogs, which
  // this test does not choose; the try-help line that follows is ours.
  run_result usage_error = run_program(localetest_request(locale, language, {"-x", "true"}));
  EXPECT_EQ(usage_error.status, 1) << describe(usage_error);
  ASSERT_GE(usage_error.err.size(), texts.try_help.size()) << describe(usage_error);
  EXPECT_EQ(usage_error.err.substr(usage_error.err.size() - texts.try_help.size()), texts.try_help);

  run_result missing = run_program(localetest_request(locale, language, {"-n", "5"}));
  EXPECT_EQ(missing.status, 1) << describe(missing);
  EXPECT_EQ(missing.err, texts.missing_command + texts.try_help);

  run_result invalid = run_program(localetest_request(locale, language, {"-n", "5x", "true"}));
  EXPECT_EQ(invalid.status, 1) << describe(invalid);
  EXPECT_EQ(invalid.err, texts.invalid_adjustment);

  run_result banner = run_program(localetest_request(locale, language, {"--version"}));
  EXPECT_EQ(banner.status, 0) << describe(banner);
  EXPECT_NE(banner.out.find("\n" + texts.copyright_sign), std::string::npos) << describe(banner);
  ASSERT_GE(banner.out.size(), texts.written_by.size());
  EXPECT_EQ(banner.out.substr(banner.out.size() - texts.written_by.size()), texts.written_by);

  run_request lost = localetest_request(locale, language, {"--help"});
  lost.out = stream_setup::full;
  run_result lost_help = run_program(lost);
  EXPECT_EQ(lost_help.status, 1) << describe(lost_help);
  EXPECT_EQ(lost_help.err.substr(0, texts.write_error.size()), texts.write_error);
}

TEST(translation, german) {
  expect_language("C.UTF-8", "de", german);
}

TEST(translation, french) {
  expect_language("C.UTF-8", "fr", french);
}

TEST(translation, every_other_language) {
  for (const language_texts &texts : other_languages)
    expect_language("C.UTF-8", texts.language, texts);
}

// A catalog added to po/LINGUAS gets its row above.
// The closing mark that a translated option message puts after the option
// gets a backslash inside it, as the quoting of the locale escapes its own.
TEST(translation, closing_mark_inside_an_option_is_escaped) {
  struct row {
    const char *language;
    std::string option, err;
  };
  const row rows[] = {
      {"de", "--x\u201c ist \u201egut",
       "vorl: nicht erkannte Option \u201e--x\\\u201c ist \u201egut\u201c\n"},
      {"fr", "--a\u00a0\u00bb b",
       "vorl: option \u00ab\u00a0--a\\\u00a0\u00bb b\u00a0\u00bb non reconnue\n"},
      {"ja", "-\u300d",
       "vorl: \u7121\u52b9\u306a\u30aa\u30d7\u30b7\u30e7\u30f3 -- \u300c\\\u300d\u300d\n"},
      // A mark of the message that is not the closing one stays as typed.
      {"de", "--x'y", "vorl: nicht erkannte Option \u201e--x'y\u201c\n"},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.language);
    const run_result result =
        run_program(localetest_request("C.UTF-8", r.language, {r.option, "true"}));
    EXPECT_EQ(result.status, 1) << describe(result);
    EXPECT_EQ(result.err.substr(0, result.err.find('\n') + 1), r.err);
  }
}

TEST(translation, every_built_language_is_tested) {
  std::set<std::string> tested = {german.language, french.language};
  for (const language_texts &texts : other_languages)
    EXPECT_TRUE(tested.insert(texts.language).second) << texts.language << " has two rows";
  std::vector<std::string> built = built_languages();
  EXPECT_EQ(std::set<std::string>(built.begin(), built.end()), tested);
  EXPECT_EQ(built.size(), tested.size()) << "po/LINGUAS names a language twice";
}

// LANGUAGE is a list in order of preference; a language without a catalog
// is passed over, and with none left the English keys are shown.
TEST(translation, falls_back_along_language_list) {
  std::vector<std::string> built = built_languages();
  ASSERT_EQ(std::count(built.begin(), built.end(), "eo"), 0) << "pick a language without a catalog";
  expect_language("C.UTF-8", "eo", english);
  expect_language("C.UTF-8", "eo:fr:de", french);
  expect_language("C.UTF-8", "de_AT:fr", german);
}

// The C locale ignores LANGUAGE.
TEST(translation, c_locale_shows_english) {
  expect_language("C", "de", english);
}

// Columns on a terminal, measured in the build tree's UTF-8 locale: a CJK
// character takes two, a combining mark none. (setlocale rather than
// newlocale, which keeps the LOCPATH it read for good.)
class translated_help : public testing::Test {
protected:
  void SetUp() override {
    setenv("LOCPATH", VORL_TEST_LOCPATH, 1);
    ASSERT_NE(setlocale(LC_CTYPE, "C.UTF-8"), nullptr) << "C.UTF-8 under " VORL_TEST_LOCPATH;
  }
  void TearDown() override { setlocale(LC_CTYPE, "C"); }
};

// The columns a line takes, or -1 when it holds an invalid sequence or a
// character that is not printable.
static int display_columns(const std::string &line) {
  mbstate_t state{};
  int columns = 0;
  for (size_t at = 0; at < line.size();) {
    wchar_t wc;
    size_t length = mbrtowc(&wc, line.data() + at, line.size() - at, &state);
    if (length == 0 || length == static_cast<size_t>(-1) || length == static_cast<size_t>(-2))
      return -1;
    int width = wcwidth(wc);
    if (width < 0)
      return -1;
    columns += width;
    at += length;
  }
  return columns;
}

static std::vector<std::string> lines_of(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);)
    lines.push_back(line);
  return lines;
}

// Lines wider than this wrap on an 80-column terminal or touch its edge.
constexpr int widest_line = 79;

static void expect_lines_fit(const std::string &text) {
  for (const std::string &line : lines_of(text)) {
    int columns = display_columns(line);
    EXPECT_GE(columns, 0) << "not printable: " << line;
    EXPECT_LE(columns, widest_line) << line;
  }
}

// The option lines of a help text: each option as written and the column
// where its description starts.
struct option_layout {
  std::vector<std::string> options;
  std::vector<int> columns;
};

// An option line starts with blanks and a dash; the option ends at two
// blanks, and the description starts after them. A description that goes on
// over more lines keeps its column there.
static option_layout layout_of(const std::string &help) {
  option_layout layout;
  int continuation = -1; // the column of the description being continued
  for (const std::string &line : lines_of(help)) {
    size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos) {
      continuation = -1;
    } else if (first > 0 && line[first] == '-') {
      size_t option_end = line.find("  ", first);
      if (option_end == std::string::npos) {
        ADD_FAILURE() << "an option without a description: " << line;
        continue;
      }
      size_t description = line.find_first_not_of(' ', option_end);
      layout.options.push_back(line.substr(first, option_end - first));
      continuation = display_columns(line.substr(0, description));
      layout.columns.push_back(continuation);
    } else if (continuation >= 0) {
      EXPECT_EQ(display_columns(line.substr(0, first)), continuation)
          << "a description that leaves its column: " << line;
    }
  }
  return layout;
}

// Every catalog keeps the help's options and their description columns
// where the English text has them, and no line of the help or the banner
// is too wide, all counted in display columns rather than bytes.
TEST_F(translated_help, keeps_its_columns_in_every_language) {
  ASSERT_EQ(display_columns("a\u00e9\u6f22\u3000"), 6) << "the locale does not measure columns";
  ASSERT_EQ(display_columns("e\u0301"), 1);

  run_result english = run_program(localetest_request("C.UTF-8", "en", {"--help"}));
  ASSERT_EQ(english.status, 0) << describe(english);
  option_layout expected = layout_of(english.out);
  ASSERT_EQ(expected.options.size(), 3u) << english.out;
  expect_lines_fit(english.out);

  for (const std::string &language : built_languages()) {
    SCOPED_TRACE("LANGUAGE=" + language);
    run_result help = run_program(localetest_request("C.UTF-8", language, {"--help"}));
    ASSERT_EQ(help.status, 0) << describe(help);
    ASSERT_NE(help.out, english.out) << "no catalog for " << language;
    option_layout got = layout_of(help.out);
    EXPECT_EQ(got.options, expected.options) << help.out;
    EXPECT_EQ(got.columns, expected.columns) << help.out;
    expect_lines_fit(help.out);

    run_result banner = run_program(localetest_request("C.UTF-8", language, {"--version"}));
    ASSERT_EQ(banner.status, 0) << describe(banner);
    expect_lines_fit(banner.out);
  }
}
