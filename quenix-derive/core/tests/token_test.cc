// The token model: buffers built by TokenWriter, the trees and spans of
// ranges (also ranges that begin or end inside an invisible group), their
// token text, and the identifier tests.
#include "quenix/token.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "quenix/error.h"
#include "quenix/wire.h"
#include "testing/support.h"
#include "testing/view.h"
#include "tests/core_support.h"

namespace quenix {
namespace {

using test::Source;

// Every group's End links back to it and has its delimiter, and the buffer
// ends with an End that belongs to no group.
void expect_linked(TokenBuffer buffer) {
  ASSERT_GT(buffer.size, 0u);
  const Token& last = buffer.tokens[buffer.size - 1];
  EXPECT_EQ(last.kind, TokenKind::End);
  EXPECT_EQ(last.group_start(), nullptr);
  for (std::uint32_t i = 0; i + 1 < buffer.size; ++i) {
    const Token& token = buffer.tokens[i];
    if (token.kind != TokenKind::Group) continue;
    const Token* end = token.group_end();
    ASSERT_LT(end, buffer.tokens + buffer.size - 1) << "group " << i << " ends past the buffer";
    EXPECT_EQ(end->kind, TokenKind::End);
    EXPECT_EQ(end->group_start(), &token);
    EXPECT_EQ(end->delimiter(), token.delimiter());
  }
}

TEST(TokenWriter, BuildsLinkedBuffers) {
  Arena arena;
  TokenWriter writer(arena);
  writer.push(make_ident("a", Span(1)));
  writer.open(Delimiter::Parenthesis, Span(2), Span(3), Span(4));
  writer.push(make_punct('+', Spacing::Joint, Span(5)));
  writer.open(Delimiter::None, Span(6), Span(7), Span(8));
  writer.push(make_string("x", Span(9)));
  writer.close();
  writer.close();
  writer.open(Delimiter::Bracket, Span(10), Span(11), Span(12));
  writer.push(make_integer(17, Span(13)));
  // finish() closes what is still open.
  TokenBuffer buffer = writer.finish();
  expect_linked(buffer);
  EXPECT_EQ(test::dump(test::to_stream(buffer)),
            "ident(a)@1 group(paren@2/3/4)[punct(+,joint)@5 group(none@6/7/8)[string(\"x\")@9]] "
            "group(bracket@10/11/12)[integer(17)@13]");

  // A copied tree keeps its content, links and spans.
  TokenWriter copy(arena);
  copy.copy_tree(buffer.tokens + 1);
  copy.copy_tree(buffer.tokens);
  TokenBuffer copied = copy.finish();
  expect_linked(copied);
  EXPECT_EQ(test::dump(test::to_stream(copied)),
            "group(paren@2/3/4)[punct(+,joint)@5 group(none@6/7/8)[string(\"x\")@9]] "
            "ident(a)@1");
}

// `tree@position` of a tree found in a range (`-` for none).
std::string tree_at(const Source& source, const Token* tree) {
  if (tree == nullptr) return "-";
  const Token* end = tree->kind == TokenKind::Group ? tree->group_end() + 1 : tree + 1;
  return source.summary(Range{tree, end}) + "@" + source.label(tree->span);
}

// The trees and spans of ranges given by buffer index [first, end), and what
// the range writes out: the tokens of `same_as`, whose token text it has.
TEST(Range, TreesSpansAndText) {
  struct Row {
    int line;
    std::string_view source;
    std::uint32_t first;
    std::uint32_t end;
    std::string_view expected;  // first tree, last tree | first span, last span
    std::string_view same_as;
  };
  // Buffer indexes of the first source:
  //   x «  a  b  »  (  c  )  y  End
  //   0 1  2  3  4  5  6  7  8  9
  const char* kFlat = "x __none(a b) (c) y";
  // And of the second:
  //   «  «  a  »  b  »  c  End
  //   0  1  2  3  4  5  6  7
  const char* kNested = "__none(__none(a) b) c";
  const Row rows[] = {
      {__LINE__, kFlat, 0, 9, "x@1:1 y@1:19 | 1:1 1:19", "x __none(a b) (c) y"},
      // Out of the invisible group into it and back: its tokens count.
      {__LINE__, kFlat, 0, 3, "x@1:1 a@1:10 | 1:1 1:10", "x a"},
      {__LINE__, kFlat, 3, 9, "b@1:12 y@1:19 | 1:12 1:19", "b (c) y"},
      {__LINE__, kFlat, 3, 5, "b@1:12 b@1:12 | 1:12 1:12", "b"},
      // The whole invisible group is one tree; an error over it runs from
      // its opening delimiter to its closing one, as over any group.
      {__LINE__, kFlat, 1, 5, "«a b»@1:9 «a b»@1:9 | 1:9 1:13", "__none(a b)"},
      {__LINE__, kFlat, 2, 4, "a@1:10 b@1:12 | 1:10 1:12", "a b"},
      {__LINE__, kFlat, 5, 8, "(c)@1:15 (c)@1:15 | 1:15 1:17", "(c)"},
      {__LINE__, kFlat, 6, 7, "c@1:16 c@1:16 | 1:16 1:16", "c"},
      // No tree: the call site.
      {__LINE__, kFlat, 4, 5, "- - | call_site call_site", ""},
      {__LINE__, kFlat, 2, 2, "- - | call_site call_site", ""},
      {__LINE__, kNested, 2, 7, "a@1:15 c@1:21 | 1:15 1:21", "a b c"},
      {__LINE__, kNested, 0, 3, "a@1:15 a@1:15 | 1:15 1:15", "a"},
      {__LINE__, kNested, 1, 6, "«a»@1:14 b@1:18 | 1:14 1:18", "__none(a) b"},
      {__LINE__, kNested, 3, 7, "b@1:18 c@1:21 | 1:18 1:21", "b c"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "line " << row.line << ": [" << row.first << ", " << row.end
                                    << ") of " << row.source);
    Source source(row.source);
    ASSERT_TRUE(source.decoded());
    Range range{source.at(row.first), source.at(row.end)};
    std::string got = tree_at(source, first_tree(range)) + " " + tree_at(source, last_tree(range)) +
                      " | " + source.label(first_span(range)) + " " +
                      source.label(last_span(range));
    EXPECT_EQ(got, row.expected);

    // An error over the range spans the same.
    (void)source.call.fail_over(range, "m");
    EXPECT_EQ(source.call.error.start, first_span(range));
    EXPECT_EQ(source.call.error.end, last_span(range));

    Source same(row.same_as);
    EXPECT_EQ(token_text(range, source.call.arena), token_text(same.whole(), same.call.arena));
    wire::Output made(source.call.arena);
    wire::Tokens out(made);
    out.range(range);
    EXPECT_EQ(test::summary(test::read_output(out)), same.summary(same.whole()));
  }
}

// Token text is equal exactly when the tokens are, spans and source
// whitespace aside.
TEST(TokenText, ComparesTokensNotSpans) {
  struct Row {
    int line;
    std::string_view a;
    std::string_view b;
    bool equal;
  };
  const Row rows[] = {
      {__LINE__, "Vec<T>", "Vec < T >", true},
      {__LINE__, "a::b", "a :: b", true},
      {__LINE__, "x", "\n   x", true},
      {__LINE__, "", "", true},
      {__LINE__, "__none(a b)", "a b", true},
      {__LINE__, "(a __none(b))", "(a b)", true},
      {__LINE__, "a::b", "a: :b", false},
      {__LINE__, "r#a", "a", false},
      {__LINE__, "ab c", "a bc", false},
      {__LINE__, "(a)", "[a]", false},
      {__LINE__, "(a)", "a", false},
      {__LINE__, "{}", "()", false},
      {__LINE__, "\"a\"", "r\"a\"", false},
      {__LINE__, "1", "1u8", false},
      {__LINE__, "\"a\" \"b\"", "\"a\"\"b\"", true},
      {__LINE__, "'a", "a", false},
      {__LINE__, "a", "\"a\"", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.a << " vs " << row.b);
    Source a(row.a);
    Source b(row.b);
    EXPECT_EQ(token_text(a.whole(), a.call.arena) == token_text(b.whole(), b.call.arena),
              row.equal);
  }
  Source self("Self");
  EXPECT_EQ(token_text(self.whole(), self.call.arena), kSelfTokenText);
}

// The compiler decides a punct's spacing by the character after it, so the
// last `>` of a type is Joint before `,`, `>`, `;` and `=` and Alone before a
// closing delimiter or the end. The same type gives the same text wherever
// it stands, also in an invisible group (a macro's `$t:ty`); spacing inside
// the type still counts.
TEST(TokenText, SameTypeBeforeEveryClosingToken) {
  const std::string_view types[] = {
      "T",
      "Vec<T>",
      "Option<Box<dyn std::error::Error + Send + Sync>>",
      "HashMap<K, Vec<V>>",
      "fn() -> !",
      "Box<dyn Fn(u8) -> Vec<u8>>",
      "&'a T",
      "<T as Iterator>::Item",
      "[u8; 4]",
      "*const ()",
  };
  // Where the type stands (at `%`), and the records of the range before the
  // type's and after them: the groups the context opens, the invisible group
  // around the type that the range holds whole.
  struct Context {
    std::string_view text;
    std::uint32_t skip;
    std::uint32_t extra;
  };
  const Context contexts[] = {
      {"%,", 0, 0},         {"%>", 0, 0},          {"%;", 0, 0},           {"%=", 0, 0},
      {"%", 0, 0},          {"(%)", 1, 0},         {"{%}", 1, 0},          {"[%]", 1, 0},
      {"__none(%),", 0, 2}, {"(__none(%))", 1, 2}, {"(__none(%),)", 2, 0},
  };
  for (std::string_view ty : types) {
    Source alone(ty);
    const TextView expected = token_text(alone.whole(), alone.call.arena);
    const std::uint32_t size = alone.buffer.size - 1;
    for (const Context& context : contexts) {
      SCOPED_TRACE(testing::Message() << ty << " in " << context.text);
      std::string text(context.text);
      text.replace(text.find('%'), 1, ty);
      Source source(text);
      Range range{source.at(context.skip), source.at(context.skip + size + context.extra)};
      EXPECT_EQ(token_text(range, source.call.arena), expected);
    }
  }
  // Inside the range, spacing is the tokens' own: `>>` is not `> >`.
  Source joint("Vec<Vec<T>>");
  Source alone("Vec<Vec<T> >");
  EXPECT_NE(token_text(joint.whole(), joint.call.arena),
            token_text(alone.whole(), alone.call.arena));
}

// A made integer reads as the literal it prints as; a made string never
// equals an input literal.
TEST(TokenText, MadeLiterals) {
  Arena arena;
  TokenWriter writer(arena);
  writer.push(make_integer(7, Span()));
  TokenBuffer integer = writer.finish();
  TokenWriter string_writer(arena);
  string_writer.push(make_string("a", Span()));
  TokenBuffer string = string_writer.finish();
  Source seven("7");
  Source a("\"a\"");
  auto text = [&arena](TokenBuffer buffer) {
    return token_text(Range{buffer.tokens, buffer.tokens + buffer.size - 1}, arena);
  };
  EXPECT_EQ(text(integer), text(seven.buffer));
  EXPECT_NE(text(string), text(a.buffer));
}

TEST(Ident, ReservedWordsAndValidity) {
  struct Row {
    int line;
    std::string_view text;
    bool reserved;
    bool valid;
    bool valid_raw;
  };
  const Row rows[] = {
      {__LINE__, "match", true, true, true},      {__LINE__, "Self", true, true, false},
      {__LINE__, "self", true, true, false},      {__LINE__, "_", true, true, false},
      {__LINE__, "crate", true, true, false},     {__LINE__, "super", true, true, false},
      {__LINE__, "true", true, true, true},       {__LINE__, "yield", true, true, true},
      {__LINE__, "abstract", true, true, true},   {__LINE__, "continue", true, true, true},
      {__LINE__, "union", false, true, true},     {__LINE__, "default", false, true, true},
      {__LINE__, "r#type", false, false, false},  {__LINE__, "matches", false, true, true},
      {__LINE__, "Match", false, true, true},     {__LINE__, "_x1", false, true, true},
      {__LINE__, "1x", false, false, false},      {__LINE__, "", false, false, false},
      {__LINE__, "a-b", false, false, false},     {__LINE__, "größe", false, true, true},
      {__LINE__, "continues", false, true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.text);
    const TextView text = test::view(row.text);
    EXPECT_EQ(is_reserved_word(text), row.reserved);
    EXPECT_EQ(is_valid_ident(text, false), row.valid);
    EXPECT_EQ(is_valid_ident(text, true), row.valid_raw);
    if (!row.valid) continue;
    Token plain = make_ident(text, Span());
    Token raw = make_ident(text, Span(), true);
    EXPECT_EQ(plain.is_reserved(), row.reserved);
    EXPECT_FALSE(raw.is_reserved());
    EXPECT_TRUE(plain.is_ident(text));
    EXPECT_FALSE(raw.is_ident(text));
    Arena arena;
    EXPECT_EQ(test::std_string(written_ident(raw, arena)), "r#" + std::string(row.text));
    EXPECT_TRUE(raw.is_ident(written_ident(raw, arena)));
    EXPECT_FALSE(same_ident(plain, raw));
    EXPECT_TRUE(same_ident(plain, make_ident(text, Span(5))));
  }
}

#if defined(QUENIX_CHECKED)
// A checked build reads each payload only off the kind it belongs to; any
// other read is a bug of the core, which the C ABI answers as one.
TEST(Token, PayloadsAreReadByTheirKind) {
  Token ident = make_ident("x", Span(1));
  Token integer = make_integer(3, Span(1));
  EXPECT_EQ(ident.input_index(), Token::kNotInput);
  EXPECT_EQ(integer.integer_value(), 3u);
  EXPECT_THROW(ident.integer_value(), InternalError);
  EXPECT_THROW(ident.open_span(), InternalError);
  EXPECT_THROW(integer.input_index(), InternalError);
  EXPECT_THROW(integer.set_open_span(Span(2)), InternalError);
}
#endif

}  // namespace
}  // namespace quenix
