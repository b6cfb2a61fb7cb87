// The expression scanner: where it stops after one expression, and what it
// cannot follow.
#include "quenix/scan_expr.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "quenix/syntax/parse.h"
#include "quenix/syntax/tree.h"
#include "testing/print.h"
#include "testing/view.h"
#include "tests/core_support.h"

namespace quenix {
namespace {

using test::Source;

// "ok" when the scan took everything, "ok, rest: <tokens>" when it stopped
// early, or "<line:col>: <message>" for an error (`call_site` at the end).
std::string scan(Source& source) {
  syntax::ParseStream input = source.tree.stream();
  if (!scan_expr::scan_expr(input)) {
    return source.label(source.call.error.start) + ": " +
           test::std_string(source.call.error.message);
  }
  TokenStream rest = source.stream(Range{input.cursor().ptr(), source.whole().end});
  return rest.empty() ? "ok" : "ok, rest: " + to_text(rest);
}

std::string scan(std::string_view text) {
  Source source(text);
  return scan(source);
}

struct Case {
  int line;
  std::string_view source;
  std::string_view expected;
};

TEST(ScanExprTest, StopsAfterOneExpression) {
  const Case cases[] = {
      // Operators, and the comma that ends an argument is left in place.
      {__LINE__, "a + b, c = 1", "ok, rest: , c = 1"},
      {__LINE__, "a += b <<= c && d || e >= f", "ok"},
      {__LINE__, "a != b", "ok"},
      {__LINE__, "x = y", "ok"},
      {__LINE__, "x as u8 + 1", "ok"},
      {__LINE__, "x as u8, y", "ok, rest: , y"},
      {__LINE__, "x as &dyn A + 1", "ok"},
      {__LINE__, "f::<A, B>(x), y", "ok, rest: , y"},
      {__LINE__, "x?", "ok"},
      {__LINE__, "-1", "ok"},
      {__LINE__, "- 1.5", "ok"},
      {__LINE__, "!x", "ok"},
      {__LINE__, "*x", "ok"},
      {__LINE__, "true && false", "ok"},
      // Postfix: fields, methods, awaits, calls, indexing, macros.
      {__LINE__, "x.await", "ok"},
      {__LINE__, "x.0", "ok"},
      {__LINE__, "x.0.1", "ok"},
      {__LINE__, "x.f::<T>()", "ok"},
      {__LINE__, "x.r#match", "ok"},
      {__LINE__, "f(a, b)[0], c", "ok, rest: , c"},
      {__LINE__, "vec![1, 2]", "ok"},
      {__LINE__, "m! { a, b }, c", "ok, rest: , c"},
      {__LINE__, "<T as Trait>::f(x)", "ok"},
      {__LINE__, "a::b::<C>::d", "ok"},
      {__LINE__, "r#match", "ok"},
      {__LINE__, "_", "ok"},
      // References: `&&` is two references; `&raw const`, `&raw mut`.
      {__LINE__, "&mut x", "ok"},
      {__LINE__, "&&x", "ok"},
      {__LINE__, "&raw const x", "ok"},
      {__LINE__, "&raw mut x", "ok"},
      {__LINE__, "&raw", "ok"},
      // Ranges.
      {__LINE__, "..", "ok"},
      {__LINE__, "..=b", "ok"},
      {__LINE__, "a..=b", "ok"},
      {__LINE__, "a..b, c", "ok, rest: , c"},
      {__LINE__, "a.., c", "ok, rest: , c"},
      // Closures: commas between the bars belong to the closure; `||` is an
      // empty parameter list where an operand begins and `or` after one.
      {__LINE__, "|a, b| a + b, c = 1", "ok, rest: , c = 1"},
      {__LINE__, "|| x, y", "ok, rest: , y"},
      {__LINE__, "a || b, y", "ok, rest: , y"},
      {__LINE__, "move |x| x", "ok"},
      {__LINE__, "async move { }", "ok"},
      {__LINE__, "async |x| x", "ok"},
      {__LINE__, "static move || 1", "ok"},
      {__LINE__, "const || 1", "ok"},
      {__LINE__, "for<'a> |x: &'a u8| *x", "ok"},
      {__LINE__, "|x| -> u8 { x }, y", "ok, rest: , y"},
      // Blocks, labels, attributes.
      {__LINE__, "{ a, b }, c", "ok, rest: , c"},
      {__LINE__, "unsafe { f() }", "ok"},
      {__LINE__, "const { 1 }", "ok"},
      {__LINE__, "'l: loop { }", "ok"},
      {__LINE__, "'l: { 1 }", "ok"},
      {__LINE__, "#[allow(x)] y", "ok"},
      // Jumps, with and without a value.
      {__LINE__, "return", "ok"},
      {__LINE__, "return, x", "ok, rest: , x"},
      {__LINE__, "return x + 1", "ok"},
      {__LINE__, "yield x", "ok"},
      {__LINE__, "break 'l v", "ok"},
      {__LINE__, "break", "ok"},
      {__LINE__, "continue", "ok"},
      {__LINE__, "continue 'l", "ok"},
      // Control constructs: the counter makes the braces after the header
      // the body; at zero, braces after a path are a struct literal.
      {__LINE__, "if x { 1 } else { 2 }", "ok"},
      {__LINE__, "if x { 1 } else if y { 2 } else { 3 }, z", "ok, rest: , z"},
      {__LINE__, "if x { 1 }", "ok"},
      {__LINE__, "if let Some(x) = y { x } else { 0 }", "ok"},
      {__LINE__, "match v { A => 1, B => 2 }, z", "ok, rest: , z"},
      {__LINE__, "while a < b { a += 1 }", "ok"},
      {__LINE__, "for x in xs { f(x) }", "ok"},
      {__LINE__, "for (a, ref mut b) in xs.iter() { }", "ok"},
      {__LINE__, "if a { loop { break } } else { 2 }", "ok"},
      {__LINE__, "S { a: 1 }, b", "ok, rest: , b"},
      {__LINE__, "S { a: 1 }.a", "ok"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.source);
    EXPECT_EQ(scan(c.source), c.expected);
  }
}

TEST(ScanExprTest, RejectsWhatItCannotFollow) {
  const Case cases[] = {
      // No rule of DOT takes a reserved word.
      {__LINE__, "x.match", "1:3: unsupported expression"},
      // POSTFIX has no rule for an operand after an operand.
      {__LINE__, "a b", "1:3: unsupported expression"},
      {__LINE__, "if a {} b", "1:9: unsupported expression"},
      // The end is reached with a construct still open.
      {__LINE__, "if x", "call_site: unexpected end of input, unsupported expression"},
      {__LINE__, "match x", "call_site: unexpected end of input, unsupported expression"},
      {__LINE__, "for x in xs", "call_site: unexpected end of input, unsupported expression"},
      {__LINE__, "if x, y", "1:5: unsupported expression"},
      // A closure's return type must be followed by a block.
      {__LINE__, "|x| -> u8 x", "1:11: unsupported expression"},
      {__LINE__, "loop x", "1:6: unsupported expression"},
      {__LINE__, "'l x", "1:4: unsupported expression"},
      {__LINE__, "#x", "1:2: unsupported expression"},
      {__LINE__, "async x", "1:7: unsupported expression"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.source);
    EXPECT_EQ(scan(c.source), c.expected);
  }
}

// The required conditions pass the syntax layer's own error on.
TEST(ScanExprTest, RequiredSyntaxFailsWithTheParsersError) {
  const Case cases[] = {
      // PATTERN has no rule for `:`; its last rule requires a path.
      {__LINE__, "let x: u8 = 1", "1:6: expected identifier"},
      {__LINE__, "", "call_site: unexpected end of input, expected identifier"},
      {__LINE__, "x as", "call_site: unexpected end of input, expected type"},
      {__LINE__, "x.f::g", "1:6: expected `<`"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.source);
    EXPECT_EQ(scan(c.source), c.expected);
  }
}

// An invisible group (a macro fragment) is one operand, whatever is in it.
TEST(ScanExprTest, TakesAnInvisibleGroupAsOneOperand) {
  EXPECT_EQ(scan("__none(a + b) * c, d"), "ok, rest: , d");
  EXPECT_EQ(scan("__none(a b) c"), "1:13: unsupported expression");
}

}  // namespace
}  // namespace quenix
