// The display arguments' `.field` shorthand (attr::parse_token_expr): which
// dots become local names, with which spans, and which stay as written.
#include "quenix/attr.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "quenix/print.h"
#include "quenix/syntax/buffer.h"
#include "quenix/syntax/parse.h"
#include "support.h"

namespace quenix {
namespace {

struct Case {
  int line;
  std::string_view source;
  std::string_view expected;
};

// Each token as `text@column` (the column of its span on the one line of
// the source), a group as `(…)@column`, separated by spaces.
void describe(const TokenStream& tokens, const Lexed& lexed, std::string& out) {
  for (const TokenTree& tree : tokens) {
    if (!out.empty() && out.back() != '(' && out.back() != '[' && out.back() != '{') out += ' ';
    if (const Group* group = tree.group()) {
      std::string content;
      describe(group->stream(), lexed, content);
      std::string text = to_text(TokenStream{Group(group->delimiter(), TokenStream())});
      out += text.substr(0, 1) + content + text.substr(text.size() - 1);
    } else {
      out += to_text(TokenStream{tree});
    }
    out += "@" + std::to_string(lexed.positions[tree.span().id()].column);
  }
}

// The arguments after a format string, as the display attribute hands them
// over (starting with the comma): the rewritten tokens, described, or
// "error: <message> @ <column>".
std::string rewrite(std::string_view source) {
  Lexed lexed = test::lex_or_die(source);
  syntax::TokenBuffer buffer(lexed.stream);
  syntax::ParseStream input(buffer.begin(), Span::call_site());
  Result<TokenStream> tokens = attr::parse_token_expr(input, false);
  if (!tokens) {
    const Error& error = tokens.error();
    return "error: " + error.message() + " @ " +
           std::to_string(lexed.positions[error.start().id()].column);
  }
  EXPECT_TRUE(input.is_empty());
  std::string out;
  describe(*tokens, lexed, out);
  return out;
}

TEST(ParseTokenExprTest, RewritesDotShorthandWhereAnExpressionBegins) {
  const Case cases[] = {
      // A name keeps its own span; an index becomes `_N` at the literal's.
      {__LINE__, ", .field", ",@1 field@4"},
      {__LINE__, ", .r#type", ",@1 r#type@4"},
      {__LINE__, ", .0", ",@1 _0@4"},
      {__LINE__, ", .4294967295", ",@1 _4294967295@4"},
      // `.0.1` is `.` and the float `0.1`: two indexes, the dot between them
      // made at the float's span. What follows is a field access.
      {__LINE__, ", .0.1", ",@1 _0@4 .@4 1@4"},
      {__LINE__, ", .0.1.2", ",@1 _0@4 .@4 1@4 .@7 2@8"},
      // A float that is no pair of indexes is left as written.
      {__LINE__, ", .1e3", ",@1 .@3 1e3@4"},
      {__LINE__, ", .0.1f32", ",@1 .@3 0.1f32@4"},
      // A reserved word is no field name.
      {__LINE__, ", .match", ",@1 .@3 match@4"},
      // After an operand the dot is a field access or a method call.
      {__LINE__, ", x.field", ",@1 x@3 .@4 field@5"},
      {__LINE__, ", x.0.len()", ",@1 x@3 .@4 0@5 .@6 len@7 ()@10"},
      {__LINE__, ", .a.b()", ",@1 a@4 .@5 b@6 ()@7"},
      {__LINE__, ", x?.a", ",@1 x@3 ?@4 .@5 a@6"},
      {__LINE__, ", (x).a", ",@1 (x@4)@3 .@6 a@7"},
      // After a character of a binary operator, `,`, `;` or a keyword that
      // an expression follows, it is shorthand.
      {__LINE__, ", -.a + !.b * .c", ",@1 -@3 a@5 +@7 !@9 b@11 *@13 c@16"},
      {__LINE__, ", .a == .b", ",@1 a@4 =@6 =@7 b@10"},
      {__LINE__, ", x; .a", ",@1 x@3 ;@4 a@7"},
      {__LINE__, ", if .a { .b } else { .c }", ",@1 if@3 a@7 {b@12}@9 else@16 {c@24}@21"},
      {__LINE__, ", match .a {}", ",@1 match@3 a@10 {}@12"},
      // Every group's content begins an expression.
      {__LINE__, ", f(.a, .0)[.b]", ",@1 f@3 (a@6 ,@7 _0@10)@4 [b@14]@12"},
      // Without the comma nothing has begun.
      {__LINE__, ".a", ".@1 a@2"},
      // An index must be a plain integer that fits in 32 bits.
      {__LINE__, ", .0u8", "error: expected unsuffixed integer @ 4"},
      {__LINE__, ", .4294967296", "error: number too large to fit in target type @ 4"},
      {__LINE__, ", f(.4294967296)", "error: number too large to fit in target type @ 6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.source);
    EXPECT_EQ(rewrite(c.source), c.expected);
  }
}

// A macro fragment arrives in an invisible group: copied whole, its dots
// untouched, and an operand, so a dot after it is a field access.
TEST(ParseTokenExprTest, CopiesInvisibleGroupsWhole) {
  TokenStream fragment{Punct('.', Spacing::Alone), Ident("a", Span())};
  TokenStream arguments{
      Punct(',', Spacing::Alone),
      Group(Delimiter::None, fragment),
      Punct('.', Spacing::Alone),
      Ident("b", Span()),
  };
  syntax::TokenBuffer buffer(arguments);
  syntax::ParseStream input(buffer.begin(), Span::call_site());
  Result<TokenStream> tokens = attr::parse_token_expr(input, false);
  ASSERT_TRUE(tokens.ok());
  EXPECT_EQ(test::summary(*tokens), ", «. a» . b");
}

}  // namespace
}  // namespace quenix
