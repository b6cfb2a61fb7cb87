// The helper attributes of an item, variant or field (attr::get), and the
// display arguments' `.field` shorthand (attr::parse_token_expr): which dots
// become local names, with which spans, and which stay as written.
#include "quenix/attr.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "quenix/syntax/parse.h"
#include "quenix/syntax/tree.h"
#include "testing/print.h"
#include "testing/support.h"
#include "testing/view.h"
#include "tests/core_support.h"

namespace quenix {
namespace {

using test::Source;

struct Case {
  int line;
  std::string_view source;
  std::string_view expected;
};

// What attr::get reads from the attributes of a struct: `display "…" args`
// (and the format string's value when escapes change it), `transparent@pos`,
// `source`, `backtrace`, `from`; or the error with its span range.
std::string attributes(std::string_view text) {
  Source source(text);
  syntax::DeriveInput item;
  if (!syntax::parse_derive_input(source.tree, &item)) return "parse error: " + source.error();
  attr::Attrs attrs;
  if (!attr::get(source.tree, item.attrs, &attrs)) return source.error_range();
  std::string out;
  auto add = [&out](const std::string& part) { out += (out.empty() ? "" : " ") + part; };
  if (attrs.display) {
    const Token& format = attrs.display.format_string;
    std::string display = "display " + to_text(source.stream(Range{&format, &format + 1}));
    if (!attrs.display.arguments.empty()) {
      display += " " + to_text(source.stream(attrs.display.arguments));
    }
    add(display);
    if (attrs.display.value != "a") add("value " + test::std_string(attrs.display.value));
  }
  if (attrs.transparent) add("transparent@" + source.label(attrs.transparent.span));
  if (attrs.source) add("source");
  if (attrs.backtrace) add("backtrace");
  if (attrs.from) add("from");
  return out.empty() ? "-" : out;
}

TEST(AttrGet, ReadsTheHelperAttributes) {
  const Case cases[] = {
      {__LINE__, R"(#[error("a", x, .y)] struct S;)", R"(display "a" , x, y)"},
      // A lone trailing comma is no argument.
      {__LINE__, R"(#[error("a",)] struct S;)", R"(display "a")"},
      {__LINE__, R"(#[error(r"a\n")] struct S;)", R"(display r"a\n" value a\n)"},
      {__LINE__, R"(#[error("a\n\u{41}")] struct S;)", "display \"a\\n\\u{41}\" value a\nA"},
      {__LINE__, R"(#[error(transparent)] struct S;)", "transparent@1:9"},
      {__LINE__, R"(#[source] #[backtrace] #[from] struct S;)", "source backtrace from"},
      // Both are read; validation rejects the pair later.
      {__LINE__, R"(#[error("a")] #[error(transparent)] struct S;)",
       R"(display "a" transparent@1:23)"},
      // Attributes that are not the derive's, or not in the derive's form.
      {__LINE__,
       R"(#[from(x)] #[from = 1] #[error::x("a")] #[r#error("a")] #[doc = "d"] struct S;)", "-"},
      {__LINE__, R"(#[error{"a"}] #[source] struct S;)", R"(display "a" source)"},
      {__LINE__, R"(#[source(x)] struct S;)", "unexpected token in attribute @ 1:9-1:9"},
      {__LINE__, R"(#[backtrace = x] struct S;)", "unexpected token in attribute @ 1:13-1:13"},
      {__LINE__, R"(#[source x] struct S;)", "unexpected token in attribute @ 1:10-1:10"},
      {__LINE__, R"(#[source] #[source] struct S;)", "duplicate #[source] attribute @ 1:11-1:19"},
      {__LINE__, R"(#[backtrace] #[backtrace] struct S;)",
       "duplicate #[backtrace] attribute @ 1:14-1:25"},
      {__LINE__, R"(#[from] #[from] struct S;)", "duplicate #[from] attribute @ 1:9-1:15"},
      {__LINE__, R"(#[error] struct S;)",
       "expected attribute arguments in parentheses: #[error(...)] @ 1:3-1:3"},
      {__LINE__, R"(#[error = "a"] struct S;)", "expected parentheses: #[error(...)] @ 1:9-1:9"},
      {__LINE__, R"(#[error("a")] #[error("b")] struct S;)",
       "only one #[error(...)] attribute is allowed @ 1:15-1:27"},
      {__LINE__, R"(#[error(transparent)] #[error(transparent)] struct S;)",
       "duplicate #[error(transparent)] attribute @ 1:23-1:43"},
      {__LINE__, R"(#[error(1)] struct S;)", "expected string literal or `transparent` @ 1:9-1:9"},
      {__LINE__, R"(#[error(b"a")] struct S;)",
       "expected string literal or `transparent` @ 1:9-1:9"},
      {__LINE__, R"(#[error()] struct S;)",
       "unexpected end of input, expected string literal or `transparent` @ 1:9-1:9"},
      {__LINE__, R"(#[error(transparent, x)] struct S;)", "unexpected token @ 1:20-1:20"},
      {__LINE__, R"(#[error("a", .0u8)] struct S;)", "expected unsuffixed integer @ 1:15-1:15"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.source);
    EXPECT_EQ(attributes(c.source), c.expected);
  }
}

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
std::string rewrite(std::string_view text) {
  Source source(text);
  syntax::ParseStream input = source.tree.stream();
  TokenWriter out(source.call.arena);
  if (!attr::parse_token_expr(input, false, out)) {
    Span at = source.encoded.spans[source.call.error.start.id()];
    return "error: " + test::std_string(source.call.error.message) + " @ " +
           std::to_string(source.lexed.positions[at.id()].column);
  }
  EXPECT_TRUE(input.is_empty());
  std::string described;
  describe(test::to_stream(out.finish(), &source.encoded.spans), source.lexed, described);
  return described;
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
  Source source(", __none(.a) . b");
  syntax::ParseStream input = source.tree.stream();
  TokenWriter out(source.call.arena);
  ASSERT_TRUE(attr::parse_token_expr(input, false, out));
  EXPECT_EQ(test::summary(test::to_stream(out.finish())), ", «. a» . b");
}

}  // namespace
}  // namespace quenix
