// Bound inference's collection of predicates (generics::InferredBounds): the
// order they come out in, what counts as the same type or bound, and how
// they join the item's own where clause.
#include "quenix/generics.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quenix/print.h"
#include "quenix/syntax/tree.h"
#include "support.h"

namespace quenix {
namespace {

using Insertions = std::vector<std::pair<std::string_view, std::string_view>>;

// The where clause of `item` (a struct written as Rust source) augmented
// with the (type, bound) pairs inserted in order, as text.
std::string augmented(std::string_view item, const Insertions& insertions) {
  Lexed lexed = test::lex_or_die(item);
  auto input = syntax::parse_derive_input(lexed.stream);
  EXPECT_TRUE(input.ok()) << item;
  if (!input) return "";
  generics::InferredBounds bounds;
  for (const auto& [ty, bound] : insertions) {
    bounds.insert(test::tokens_or_die(ty), test::tokens_or_die(bound));
  }
  return to_text(bounds.augment_where_clause(input->generics).tokens());
}

struct Case {
  int line;
  std::string_view item;
  Insertions insertions;
  std::string_view expected;
};

TEST(InferredBoundsTest, AugmentsTheWhereClause) {
  const Case cases[] = {
      // Types in the order of their first insertion, each type's bounds in
      // the order of theirs.
      {__LINE__,
       "struct S<T, U>(T, U);",
       {{"U", "Display"}, {"T", "Debug"}, {"U", "Debug"}},
       "where U: Display + Debug, T: Debug"},
      // Types and bounds are the same when their token text is: spacing
      // plays no part, paths written differently are different.
      {__LINE__,
       "struct S<T>(T);",
       {{"Vec<T>", "Debug"}, {"Vec < T >", "Debug"}, {"Vec<T>", "::core::fmt::Debug"}},
       "where Vec<T> : Debug + ::core::fmt::Debug"},
      {__LINE__, "struct S<T>(T);", {{"T", "Debug"}, {"T", "Debug"}}, "where T: Debug"},
      // The item's own predicates come first, a trailing comma or not.
      {__LINE__, "struct S<T>(T) where T: Clone;", {{"T", "Debug"}}, "where T: Clone, T: Debug"},
      {__LINE__, "struct S<T>(T) where T: Clone,;", {{"T", "Debug"}}, "where T: Clone, T: Debug"},
      {__LINE__, "struct S<T>(T) where;", {{"T", "Debug"}}, "where T: Debug"},
      // Nothing inserted: the item's where clause as written, or none.
      {__LINE__, "struct S<T>(T) where T: Clone,;", {}, "where T: Clone,"},
      {__LINE__, "struct S<T>(T);", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.item);
    EXPECT_EQ(augmented(c.item, c.insertions), c.expected);
  }
}

// A type inserted again keeps the tokens, and so the spans, of its first
// insertion; each bound keeps its own.
TEST(InferredBoundsTest, KeepsTheTokensOfTheFirstInsertion) {
  Lexed lexed = test::lex_or_die("T Debug T Display");
  const TokenStream& t = lexed.stream;
  generics::InferredBounds bounds;
  bounds.insert(TokenStream{t[0]}, TokenStream{t[1]});
  bounds.insert(TokenStream{t[2]}, TokenStream{t[3]});
  syntax::WhereClause clause = bounds.augment_where_clause(syntax::Generics{});
  EXPECT_EQ(test::text_with_positions(clause.tokens(), lexed),
            "where T@1:1: Debug@1:3 + Display@1:11");
}

}  // namespace
}  // namespace quenix
