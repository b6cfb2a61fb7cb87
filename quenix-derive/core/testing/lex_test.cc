/*
 * Exercises lex() from text to token stream, to error, and to the position table. Two tables of
 * cases drive the plain checks: one compares a printed form of the tokens, the other the printed
 * error with its position. Two recursive walkers, list_positions and collect_ids, visit the stream
 * depth first and turn it into flat text or a flat list of span ids, which the later tests compare
 * with Lexed::positions. The remaining tests build their input in code, to reach the limits on `#`
 * fences and nesting and to try random text. The tests share only constant tables and helpers
 * without state, so they can run in any order.
 */
#include "testing/lex.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "testing/support.h"

namespace quenix {
namespace {

using test::summary;

// One row of the success table. The strings are views of literals, which live as long as the
// program, so the table can be constexpr and a row owns nothing.
struct LexCase {
  // Filled with __LINE__ in the row itself, so a failure names the row and not the loop that runs
  // it.
  int line;
  std::string_view source;
  std::string_view tokens;  // test::summary of the lexed stream
};

// The expected tokens are what rustc hands a procedural macro for the same
// text (checked against a token-dumping proc macro).
constexpr LexCase kLexCases[] = {
    // Identifiers, raw identifiers, keywords.
    {__LINE__, "a _ __ _a a1 héllo 名前", "a _ __ _a a1 héllo 名前"},
    {__LINE__, "r#type r#a r#é r#fn", "r#type r#a r#é r#fn"},
    {__LINE__, "self Self crate super", "self Self crate super"},
    // Lifetimes and labels: `'` Joint, then the identifier.
    {__LINE__, "'a 'static '_ 'ab 'r#fn 'r#static", "'a 'static '_ 'ab 'r#fn 'r#static"},
    {__LINE__, "&'a T <'a> 'a: 'b", "& 'a T < 'a > 'a : 'b"},
    {__LINE__, "'outer: loop { break 'outer; }", "'outer : loop {break 'outer ;}"},
    // Character and byte literals.
    {__LINE__, R"('a' '\n' '\'' '"' '\u{1F600}' 'é' '\x7F' '\\' '\0')",
     R"('a' '\n' '\'' '"' '\u{1F600}' 'é' '\x7F' '\\' '\0')"},
    {__LINE__, "'a''b' 'a'suffix '/'", "'a' 'b' 'a'suffix '/'"},
    {__LINE__, R"(b'a' b'\xff' b'\'' b'"')", R"(b'a' b'\xff' b'\'' b'"')"},
    // Integers.
    {__LINE__, "0 1_000 0x1f_u8 1i32 0b1010 0o7 0xABCDEFu8 09 0_u8 1__",
     "0 1_000 0x1f_u8 1i32 0b1010 0o7 0xABCDEFu8 09 0_u8 1__"},
    {__LINE__, "1foo 0x1fz", "1foo 0x1fz"},
    // Floats, and where a `.` stays a punct.
    {__LINE__, "1.5 1e10 1.5E-3f64 1e+5 0.1e-5 1.0f64 1_.0 1e_5 1.5_f32 1f32",
     "1.5 1e10 1.5E-3f64 1e+5 0.1e-5 1.0f64 1_.0 1e_5 1.5_f32 1f32"},
    {__LINE__, "1. (1.)", "1. (1.)"},
    {__LINE__, "1.foo() 1.e5 1._x 1.é", "1 . foo () 1 . e5 1 . _x 1 . é"},
    {__LINE__, "1..2 1...2 0..=5", "1 .. 2 1 ... 2 0 ..= 5"},
    {__LINE__, "0.1.2", "0.1 . 2"},
    {__LINE__, "x.0.1", "x . 0.1"},
    {__LINE__, "x.0 .1 x.1e5 1u8.2 1. .2 1.0.e", "x . 0 . 1 x . 1e5 1u8 . 2 1. . 2 1.0 . e"},
    // Strings with escapes, continuations and suffixes.
    {__LINE__, R"("a" "a\"b" "\\" "a\nb" "\u{10_FFFF}" "é" "\x7f" "'")",
     R"("a" "a\"b" "\\" "a\nb" "\u{10_FFFF}" "é" "\x7f" "'")"},
    {__LINE__, "\"a\\\n   b\" \"line\nbreak\"", "\"a\\\n   b\" \"line\nbreak\""},
    {__LINE__, R"("a"suffix "a"# "a"'b)", R"("a"suffix "a" # "a" 'b)"},
    // Raw, byte and C strings.
    {__LINE__, R"(r"a" r#"a"b"# r##"a"#b"## r"\" r#"a"##)",
     R"(r"a" r#"a"b"# r##"a"#b"## r"\" r#"a"# #)"},
    {__LINE__, R"(b"a\xff" br"x" br#"x"# c"é" c"\xff\u{80}" cr"x" cr#"x"#)",
     R"(b"a\xff" br"x" br#"x"# c"é" c"\xff\u{80}" cr"x" cr#"x"#)"},
    {__LINE__, R"(r"x"suf br"\"suf)", R"(r"x"suf br"\"suf)"},
    // Punctuation: single characters, Joint when another punct follows.
    {__LINE__, "a::b a: :b", "a :: b a : : b"},
    {__LINE__, "&&x & &x", "&& x & & x"},
    {__LINE__, "-> => != <<= >>= ... ..= :: $x ~ @ ? % ^ |",
     "-> => != <<= >>= ... ..= :: $ x ~ @ ? % ^ |"},
    {__LINE__, "#![x] #[y]", "#! [x] # [y]"},
    {__LINE__, "+(a) +'a +'a' -1 -\"a\" .5", "+ (a) + 'a + 'a' - 1 - \"a\" . 5"},
    {__LINE__, "a+/*c*/b a+//c\nb a/ /b a/=b a*/b", "a + b a + b a / / b a /= b a */ b"},
    // Groups.
    {__LINE__, "() [a] {a (b [c])} a(b)c", "() [a] {a (b [c])} a (b) c"},
    // Comments, nested block comments, comments that look like doc comments.
    {__LINE__, "a // x\nb /* /* */ */ c /**/ d /***/ e //// f\ng", "a b c d e g"},
    // Doc comments become attributes.
    {__LINE__, "/// x", R"(# [doc = r" x"])"},
    {__LINE__, "///x\n///", R"(# [doc = r"x"] # [doc = r""])"},
    {__LINE__, "//! x", R"(# ! [doc = r" x"])"},
    {__LINE__, "/** x */ /*! y */ /*!*/", R"(# [doc = r" x "] # ! [doc = r" y "] # ! [doc = r""])"},
    {__LINE__, "/** a /* b */ c */", R"(# [doc = r" a /* b */ c "])"},
    {__LINE__, "/**\n * a\n */", "# [doc = r\"\n * a\n \"]"},
    {__LINE__, R"(/// "quoted")", R"(# [doc = r#" "quoted""#])"},
    {__LINE__, R"(/// a "#b" "##)", R"(# [doc = r###" a "#b" "##"###])"},
    {__LINE__, "a;/// x\nstruct S;", R"(a ; # [doc = r" x"] struct S ;)"},
    // Whitespace: tabs, CRLF, Unicode line separators and marks, a BOM.
    {__LINE__, "a\tb\r\nc\vd\fe", "a b c d e"},
    // clang-format off
    {__LINE__, "a\u2028b\u200Ec\xc2\x85" "d", "a b c d"},
    // clang-format on
    {__LINE__, "\uFEFFa", "a"},
    {__LINE__, "\"a\r\nb\" r\"c\r\nd\"", "\"a\nb\" r\"c\nd\""},
    {__LINE__, "", ""},
};

// Runs the success table row by row. A row passes only if the whole input lexes and its printed
// tokens equal the expected text exactly.
TEST(Lex, Tokens) {
  for (const LexCase& c : kLexCases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.source);
    auto lexed = lex(c.source);
    // ASSERT and not EXPECT, because the next check reads the stream, which exists only on
    // success. It leaves the whole test, so the rows after a failed one do not run; a mere
    // mismatch of tokens lets the loop go on. The streamed error() is evaluated only when the
    // assertion fails, thus only when there is an error to read.
    ASSERT_TRUE(lexed.ok()) << lexed.error().to_string();
    EXPECT_EQ(summary(lexed->stream), c.tokens);
  }
}

// One row of the failure table, laid out like LexCase but with the expected error in place of the
// tokens.
struct ErrorCase {
  int line;
  std::string_view source;
  // Compared whole, so the position counts as much as the wording. The column counts characters,
  // not bytes: in `é "x` the quote is at 1:3, although `é` takes two bytes.
  std::string_view error;  // LexError::to_string
};

// The position is that of the token at fault, not of the character inside it: the bad `g` in
// `"\xg1"` is reported at 1:1. In `'a/'` the error is at 1:4, since `'a` and `/` are already
// complete tokens and only the last quote is left open. Sources holding a NUL need an explicit
// length, as string_view would otherwise stop at the NUL: `cr"`, the NUL and the closing quote
// make 5.
constexpr ErrorCase kErrorCases[] = {
    // Unterminated tokens, at the position where they start.
    {__LINE__, "\"abc", "1:1: unterminated string literal"},
    {__LINE__, "a\n  \"x\\\"", "2:3: unterminated string literal"},
    {__LINE__, "é \"x", "1:3: unterminated string literal"},
    {__LINE__, "b\"x", "1:1: unterminated byte string literal"},
    {__LINE__, "c\"x", "1:1: unterminated C string literal"},
    {__LINE__, "'\\", "1:1: unterminated character literal"},
    {__LINE__, "'", "1:1: unterminated character literal"},
    {__LINE__, "' /'", "1:1: unterminated character literal"},
    {__LINE__, "'a/'", "1:4: unterminated character literal"},
    {__LINE__, "b'x", "1:1: unterminated byte literal"},
    {__LINE__, "r\"x", "1:1: unterminated raw string literal"},
    {__LINE__, "r#\"x\"", "1:1: unterminated raw string literal"},
    {__LINE__, "r#", "1:1: unterminated raw string literal"},
    {__LINE__, "r##x",
     "1:1: found invalid character; only `#` is allowed in raw string delimitation: x"},
    {__LINE__, "/* x", "1:1: unterminated block comment"},
    {__LINE__, "a /* /* */", "1:3: unterminated block comment"},
    {__LINE__, "/** x", "1:1: unterminated block doc comment"},
    // Delimiters.
    {__LINE__, "(", "1:1: unclosed delimiter: `(`"},
    {__LINE__, "a ( [ ]", "1:3: unclosed delimiter: `(`"},
    {__LINE__, "{ (\n)", "1:1: unclosed delimiter: `{`"},
    {__LINE__, "a )", "1:3: unexpected closing delimiter: `)`"},
    {__LINE__, "(]", "1:2: mismatched closing delimiter: `]`"},
    {__LINE__, "[(})]", "1:3: mismatched closing delimiter: `}`"},
    // Identifiers and lifetimes that rustc refuses.
    {__LINE__, "r#_", "1:1: `_` cannot be a raw identifier"},
    {__LINE__, "r#self", "1:1: `self` cannot be a raw identifier"},
    {__LINE__, "r#super", "1:1: `super` cannot be a raw identifier"},
    {__LINE__, "r#crate", "1:1: `crate` cannot be a raw identifier"},
    {__LINE__, "r#Self", "1:1: `Self` cannot be a raw identifier"},
    {__LINE__, "'r#_", "1:1: `_` cannot be a raw lifetime"},
    {__LINE__, "'r#Self", "1:1: `Self` cannot be a raw lifetime"},
    {__LINE__, "'r#a'", "1:1: character literal may only contain one codepoint"},
    {__LINE__, "'0", "1:1: lifetimes cannot start with a number"},
    {__LINE__, "x '1a", "1:3: lifetimes cannot start with a number"},
    {__LINE__, "foo\"x\"", "1:1: prefix `foo` is unknown"},
    {__LINE__, "a foo#x", "1:3: prefix `foo` is unknown"},
    {__LINE__, "foo'x'", "1:1: prefix `foo` is unknown"},
    {__LINE__, "c'x'", "1:1: prefix `c` is unknown"},
    {__LINE__, "rb\"x\"", "1:1: prefix `rb` is unknown"},
    {__LINE__, "'a#", "1:1: prefix `'a` is unknown"},
    // Characters that are not Rust.
    {__LINE__, "a \\ b", "1:3: unknown start of token: \\"},
    {__LINE__, "`", "1:1: unknown start of token: `"},
    {__LINE__, std::string_view("a\0", 2), "1:2: unknown start of token: \\u{0}"},
    {__LINE__, "a\u00A0b", "1:2: unknown start of token: \\u{a0}"},
    {__LINE__, "a\uFEFFb", "1:2: unknown start of token: \\u{feff}"},
    {__LINE__, "a\xff", "1:2: invalid UTF-8"},
    {__LINE__, "\n\xc0\x80", "2:1: invalid UTF-8"},
    {__LINE__, "\xed\xa0\x80", "1:1: invalid UTF-8"},
    {__LINE__, "é\xe2\x82", "1:2: invalid UTF-8"},
    {__LINE__, "\xf4\x90\x80\x80", "1:1: invalid UTF-8"},
    // Character and byte literal contents.
    {__LINE__, "'''", "1:1: character constant must be escaped: `'`"},
    {__LINE__, "''", "1:1: empty character literal"},
    {__LINE__, "'ab'", "1:1: character literal may only contain one codepoint"},
    {__LINE__, "'\t'", "1:1: character constant must be escaped: `\\t`"},
    {__LINE__, "'\n'", "1:1: character constant must be escaped: `\\n`"},
    {__LINE__, "'\r'", "1:1: character constant must be escaped: `\\r`"},
    {__LINE__, "b'é'", "1:1: non-ASCII character in byte literal"},
    {__LINE__, "b'ab'", "1:1: character literal may only contain one codepoint"},
    {__LINE__, "b'''", "1:1: byte constant must be escaped: `'`"},
    // Escapes.
    {__LINE__, R"('\q')", "1:1: unknown character escape: `q`"},
    {__LINE__, R"("\ ")", "1:1: unknown character escape: ` `"},
    {__LINE__, R"("\x80")", "1:1: out of range hex escape"},
    {__LINE__, R"('\x4')", "1:1: numeric character escape is too short"},
    {__LINE__, R"("\x4")", "1:1: numeric character escape is too short"},
    {__LINE__, R"("\xg1")", "1:1: invalid character in numeric character escape: `g`"},
    {__LINE__, R"("\u{D800}")", "1:1: invalid unicode character escape"},
    {__LINE__, R"("\u{110000}")", "1:1: invalid unicode character escape"},
    {__LINE__, R"("\u{1234567}")", "1:1: overlong unicode escape"},
    {__LINE__, R"("\u{00000001}")", "1:1: overlong unicode escape"},
    {__LINE__, R"("\u{}")", "1:1: empty unicode escape"},
    {__LINE__, R"("\u{_1}")", "1:1: invalid start of unicode escape: `_`"},
    {__LINE__, R"("\u1")", "1:1: incorrect unicode escape sequence"},
    {__LINE__, R"("\u{12")", "1:1: unterminated unicode escape"},
    {__LINE__, R"("\u{12g}")", "1:1: invalid character in unicode escape: `g`"},
    {__LINE__, R"(b"\u{41}")", "1:1: unicode escape in byte string"},
    {__LINE__, R"(b'\u{41}')", "1:1: unicode escape in byte string"},
    {__LINE__, "b\"é\"", "1:1: non-ASCII character in byte string literal"},
    {__LINE__, "br\"é\"", "1:1: non-ASCII character in raw byte string literal"},
    {__LINE__, R"(c"\0")", "1:1: null characters in C string literals are not supported"},
    {__LINE__, R"(c"\x00")", "1:1: null characters in C string literals are not supported"},
    {__LINE__, R"(c"\u{0}")", "1:1: null characters in C string literals are not supported"},
    {__LINE__, std::string_view("cr\"\0\"", 5),
     "1:1: null characters in C string literals are not supported"},
    // A carriage return that does not end a line.
    {__LINE__, "\"a\rb\"", "1:1: bare CR not allowed in string, use `\\r` instead"},
    {__LINE__, "r\"a\rb\"", "1:1: bare CR not allowed in raw string"},
    {__LINE__, "/// a\rb", "1:1: bare CR not allowed in doc comment"},
    // Numbers.
    {__LINE__, "0x", "1:1: no valid digits found for number"},
    {__LINE__, "0b_", "1:1: no valid digits found for number"},
    {__LINE__, "0xg", "1:1: no valid digits found for number"},
    {__LINE__, "1e", "1:1: expected at least one digit in exponent"},
    {__LINE__, "0E+", "1:1: expected at least one digit in exponent"},
    {__LINE__, "1.0e_", "1:1: expected at least one digit in exponent"},
    {__LINE__, "0x1.5", "1:1: hexadecimal float literal is not supported"},
    {__LINE__, "0b1e3", "1:1: binary float literal is not supported"},
    {__LINE__, "0o1.5", "1:1: octal float literal is not supported"},
    {__LINE__, "0b12", "1:1: invalid digit for a base 2 literal"},
    {__LINE__, "0o8", "1:1: invalid digit for a base 8 literal"},
};

// Runs the failure table. Each row must be refused, and with exactly the error it lists.
TEST(Lex, Errors) {
  for (const ErrorCase& c : kErrorCases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.source);
    auto lexed = lex(c.source);
    // The summary is built only if the assertion fails, that is when lexing succeeded by mistake
    // and there is a stream to show. Leaving the test here also keeps error() from being called on
    // a success.
    ASSERT_FALSE(lexed.ok()) << summary(lexed->stream);
    EXPECT_EQ(lexed.error().to_string(), c.error);
  }
}

// Tests both sides of the limit: 255 `#` are accepted, 256 are not.
TEST(Lex, RawStringHashLimit) {
  std::string fence(255, '#');
  EXPECT_TRUE(lex("r" + fence + "\"x\"" + fence).ok());
  // The extra `#` is added to both fences, 255 + 1 = 256 on each side, so the literal is properly
  // closed and its fence length is the only thing wrong with it.
  std::string too_many = "r" + fence + "#\"x\"#" + fence;
  auto lexed = lex(too_many);
  ASSERT_FALSE(lexed.ok());
  EXPECT_EQ(lexed.error().message,
            "too many `#` symbols: raw strings may be delimited by up to 255 `#` symbols");
}

// Every token with the position of its span; a group shows its delimiters'.
void list_positions(const Lexed& lexed, const TokenStream& tokens, std::string& out) {
  for (const TokenTree& tree : tokens) {
    // `out` is shared by all levels of the recursion, so this one test also puts the space between
    // an opening delimiter and the first token of its group.
    if (!out.empty()) out += ' ';
    if (const Group* g = tree.group()) {
      // The two ids differ but must lead to equal positions. at() throws on an id without an
      // entry, so a table that is too short fails the test instead of being read past its end.
      EXPECT_EQ(lexed.positions.at(g->span().id()), lexed.positions.at(g->span_open().id()));
      // Indexed by the numeric value of the delimiter: 0 is `(`, 1 is `{`, 2 is `[`. The order
      // here and in kClose must follow that of the enum.
      static constexpr char kOpen[] = "({[";
      static constexpr char kClose[] = ")}]";
      auto d = static_cast<int>(g->delimiter());
      // The parentheses matter: they make a string first. Without them, `kOpen[d] + "@"` would add
      // a char to a pointer and yield an address, not text.
      out += kOpen[d] + ("@" + test::span_label(lexed, g->span_open()));
      list_positions(lexed, g->stream(), out);
      out += ' ';
      out += kClose[d] + ("@" + test::span_label(lexed, g->span_close()));
      continue;
    }
    // Groups have left the loop by now, so a tree that is neither an identifier nor a punct must
    // be a literal; that is why literal() is dereferenced without a test.
    std::string text = tree.ident()   ? tree.ident()->to_string()
                       : tree.punct() ? std::string(1, tree.punct()->as_char())
                                      : std::string(tree.literal()->text());
    out += text + "@" + test::span_label(lexed, tree.span());
  }
}

TEST(Lex, Positions) {
  Lexed lexed = test::lex_or_die(
      "fn f<'a>(x: &'a str) {\n"
      "    /// doc\n"
      "\té.0.1 r#x\n"
      "}");
  std::string out;
  list_positions(lexed, lexed.stream, out);
  EXPECT_EQ(out,
            "fn@1:1 f@1:4 <@1:5 '@1:6 a@1:7 >@1:8 (@1:9 x@1:10 :@1:11 &@1:13 '@1:14 a@1:15 "
            "str@1:17 )@1:20 {@1:22 #@2:5 [@2:5 doc@2:5 =@2:5 r\" doc\"@2:5 ]@2:5 "
            "é@3:2 .@3:3 0.1@3:4 r#x@3:8 }@4:1");
}

// Collects span ids in the order the lexer hands them out: a group's three,
// then its content.
void collect_ids(const TokenStream& tokens, std::vector<std::uint32_t>& ids) {
  for (const TokenTree& tree : tokens) {
    if (const Group* g = tree.group()) {
      // The closing delimiter's id comes before those of the content, though it stands after them
      // in the text. Changing this order breaks the sequence test below.
      ids.insert(ids.end(), {g->span().id(), g->span_open().id(), g->span_close().id()});
      collect_ids(g->stream(), ids);
    } else {
      ids.push_back(tree.span().id());
      if (const Literal* lit = tree.literal()) {
        // Checked for every literal visited, so each test that calls this walker also verifies
        // that lexed literals carry no input index.
        EXPECT_EQ(lit->input_index(), Literal::kNotInput);
      }
    }
  }
}

TEST(Lex, SpanIdsAreFreshAndSequential) {
  // Mixes a lifetime, nested groups, an empty group and a doc comment. Ids run: `a` 1, the quote
  // and `b` 2 and 3, the parentheses 4 to 6, `c` 7, the brackets 8 to 10, `"d"` 11, the braces 12
  // to 14, then `#` 15, `!` 16, its brackets 17 to 19, and `doc`, `=` and the string 20 to 22.
  Lexed lexed = test::lex_or_die("a 'b (c [\"d\"] {}) //! e\n");
  std::vector<std::uint32_t> ids;
  collect_ids(lexed.stream, ids);
  // One entry per id plus entry 0: 22 ids need 23 positions. Together with the loop below this
  // shows that no id is skipped, repeated or left without a position.
  ASSERT_EQ(lexed.positions.size(), ids.size() + 1);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    EXPECT_EQ(ids[i], i + 1) << "token " << i;
  }
  EXPECT_EQ(lexed.positions[0], SourcePos{});
}

// Checks that the depth limit is exact: kMaxNesting groups are accepted, one more is refused.
TEST(Lex, NestingIsBounded) {
  const std::size_t max = test::kMaxNesting;
  auto nested = [](std::size_t depth, std::string_view inner) {
    return std::string(depth, '(') + std::string(inner) + std::string(depth, ')');
  };
  auto deepest = lex(nested(max, "x"));
  ASSERT_TRUE(deepest.ok());
  std::size_t depth = 0;
  // Goes down through the first tree of each level and counts the groups passed; it ends at `x`,
  // which is not a group. empty() has to be tested before front(). The pointer refers into
  // `deepest`, which outlives the loop.
  for (const TokenStream* s = &deepest->stream; !s->empty() && s->front().group(); ++depth) {
    s = &s->front().group()->stream();
  }
  EXPECT_EQ(depth, max);

  auto too_deep = lex(nested(max + 1, "x"));
  ASSERT_FALSE(too_deep.ok());
  // The error is at the first parenthesis beyond the limit, so with a limit of 256 it is in column
  // 257. The number is written out and must be changed along with kMaxNesting.
  EXPECT_EQ(too_deep.error().to_string(), "1:257: " + std::string(test::kTooDeep));
  // A doc comment is a bracket group too.
  auto doc = lex(nested(max, "/// x\n"));
  // The parentheses alone are within the limit; the bracket group made from the comment is the one
  // too many. The newline ends the comment, so that the closing parentheses stay outside it.
  ASSERT_FALSE(doc.ok());
  EXPECT_EQ(doc.error().message, test::kTooDeep);
  // Far deeper input is an error, not a stack overflow.
  EXPECT_FALSE(lex(std::string(100000, '(')).ok());
  // The first `)` already has nothing to close, so this input must be refused without any group
  // being opened.
  EXPECT_FALSE(lex(std::string(100000, ')')).ok());
}

// Random text over the characters that matter to the lexer (and some bytes
// that are not UTF-8) must give tokens or an error, never a crash or a hang;
// the sanitizer build checks that nothing is read out of bounds.
TEST(Lex, SurvivesArbitraryInput) {
  // Fragments rather than single characters where chance would seldom build the interesting form:
  // `u{` and `x7` become escapes after a backslash, and `\xe2\x82` is a three-byte character cut
  // short.
  static constexpr std::string_view kPieces[] = {
      "'",  "\"", "\\",   "/",        "*",  "!", "#", "r", "b", "c",  "x",  "e", "_",
      "0",  "1",  ".",    "(",        ")",  "[", "]", "{", "}", "\n", "\r", " ", "u{",
      "x7", "é",  "\xff", "\xe2\x82", "\0", ":", "<", ">", "-", "+",  "=",  "&"};
  // The fixed seed makes a failure repeatable. The engine's numbers are laid down by the C++
  // standard but the distributions' are not, so another standard library may produce other inputs.
  std::mt19937 rng(20240601);
  std::uniform_int_distribution<std::size_t> piece(0, std::size(kPieces) - 1);
  // Both bounds are included, so empty input occurs too. The length counts pieces, not bytes.
  std::uniform_int_distribution<int> length(0, 16);
  for (int round = 0; round < 20000; ++round) {
    std::string source;
    for (int n = length(rng); n > 0; --n) source += kPieces[piece(rng)];
    auto lexed = lex(source);
    if (lexed.ok()) {
      std::vector<std::uint32_t> ids;
      collect_ids(lexed->stream, ids);
      // The table size must match the tokens for any input that lexes, not just for the
      // hand-written one above. The source is printed on failure, as there is no table row to
      // point to.
      ASSERT_EQ(lexed->positions.size(), ids.size() + 1) << source;
    } else {
      ASSERT_FALSE(lexed.error().message.empty()) << source;
      ASSERT_GE(lexed.error().pos.line, 1u) << source;
    }
  }
}

}  // namespace
}  // namespace quenix
