// Bound inference: which field types mention the item's type parameters
// (generics::ParamsInScope), and the predicates collected for one impl
// (generics::InferredBounds): the order they come out in, what counts as the
// same type or bound, and how they join the item's own where clause.
#include "quenix/generics.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quenix/syntax/tree.h"
#include "testing/print.h"
#include "testing/support.h"
#include "tests/core_support.h"

namespace quenix {
namespace {

using generics::Bound;
using generics::bound_of;
using test::Source;

// Per field of a tuple struct: 1 when its type mentions a type parameter.
TEST(ParamsInScope, FindsTheTypeParametersThatPathsMention) {
  struct Row {
    int line;
    std::string_view ty;
    bool mentions;
  };
  const Row rows[] = {
      {__LINE__, "T", true},
      {__LINE__, "Vec<T>", true},
      {__LINE__, "Option<Box<U>>", true},
      {__LINE__, "HashMap<String, Vec<T>>", true},
      {__LINE__, "a::B<'a, 3, T>", true},
      {__LINE__, "Foo<Item = T>", false},
      {__LINE__, "V", false},
      // A const parameter, a lifetime and a raw identifier are no type parameter.
      {__LINE__, "N", false},
      {__LINE__, "r#T", false},
      {__LINE__, "::T", false},
      {__LINE__, "T::Assoc", false},
      {__LINE__, "<T as X>::Y", false},
      {__LINE__, "T<u8>", false},
      // Only paths are looked into.
      {__LINE__, "&'a T", false},
      {__LINE__, "[T; N]", false},
      {__LINE__, "(T,)", false},
      {__LINE__, "fn(T)", false},
      {__LINE__, "dyn X<T>", false},
      {__LINE__, "__none(T)", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.ty);
    Source source("struct S<'a, T, U: X, const N: usize>(" + std::string(row.ty) + ");");
    syntax::DeriveInput item;
    ASSERT_TRUE(syntax::parse_derive_input(source.tree, &item)) << source.error();
    generics::ParamsInScope scope(source.tree, item.generics);
    const syntax::Field& field = source.tree.fields[item.fields.first];
    EXPECT_EQ(scope.intersects(source.tree.types[field.type]), row.mentions);
  }
}

using Insertions = std::vector<std::pair<std::string_view, Bound>>;

constexpr Bound kDebug = static_cast<Bound>(attr::Trait::Debug);
constexpr Bound kDisplay = static_cast<Bound>(attr::Trait::Display);

// The where clause of `item` (a struct written as Rust source) augmented
// with the (type, bound) pairs inserted in order (a type of "Self" by
// insert_self), as text.
std::string augmented(std::string_view item, const Insertions& insertions) {
  Source source(item);
  syntax::DeriveInput input;
  if (!syntax::parse_derive_input(source.tree, &input)) return source.error();
  std::deque<Source> types;  // the types' tokens live as long as the bounds
  generics::InferredBounds bounds(source.call.arena);
  for (const auto& [ty, bound] : insertions) {
    if (ty == "Self") {
      bounds.insert_self(bound);
      continue;
    }
    bounds.insert(types.emplace_back(ty).whole(), bound);
  }
  wire::Output output(source.call.arena);
  wire::Tokens out(output);
  bounds.augment_where_clause(out, source.tree, input.generics);
  return to_text(test::read_output(out));
}

TEST(InferredBounds, AugmentsTheWhereClause) {
  struct Case {
    int line;
    std::string_view item;
    Insertions insertions;
    std::string_view expected;
  };
  const Case cases[] = {
      // Types in the order of their first insertion, each type's bounds in
      // the order of theirs.
      {__LINE__,
       "struct S<T, U>(T, U);",
       {{"U", kDisplay}, {"T", kDebug}, {"U", kDebug}},
       "where U: ::core::fmt::Display + ::core::fmt::Debug, T: ::core::fmt::Debug"},
      // Types are the same when their token text is: source spacing plays
      // no part, paths written differently are different.
      {__LINE__,
       "struct S<T>(T);",
       {{"Vec<T>", kDebug}, {"Vec < T >", kDebug}, {"std::vec::Vec<T>", kDebug}},
       "where Vec<T> : ::core::fmt::Debug, std::vec::Vec<T> : ::core::fmt::Debug"},
      {__LINE__, "struct S<T>(T);", {{"T", kDebug}, {"T", kDebug}}, "where T: ::core::fmt::Debug"},
      {__LINE__,
       "struct S<T>(T);",
       {{"T", Bound::kStaticError}, {"T", Bound::kError}, {"Self", kDebug}, {"Self", kDebug}},
       "where T: std::error::Error + 'static + std::error::Error, Self: ::core::fmt::Debug"},
      {__LINE__,
       "struct S<T>(T);",
       {{"T", bound_of(attr::Trait::UpperExp)}, {"T", bound_of(attr::Trait::Pointer)}},
       "where T: ::core::fmt::UpperExp + ::core::fmt::Pointer"},
      // The item's own predicates come first, a trailing comma or not.
      {__LINE__,
       "struct S<T>(T) where T: Clone;",
       {{"T", kDebug}},
       "where T: Clone, T: ::core::fmt::Debug"},
      {__LINE__,
       "struct S<T>(T) where T: Clone,;",
       {{"T", kDebug}},
       "where T: Clone, T: ::core::fmt::Debug"},
      {__LINE__, "struct S<T>(T) where;", {{"T", kDebug}}, "where T: ::core::fmt::Debug"},
      // Nothing inserted: the item's where clause as written, or none.
      {__LINE__, "struct S<T>(T) where T: Clone,;", {}, "where T: Clone,"},
      {__LINE__, "struct S<T>(T) where;", {}, ""},
      {__LINE__, "struct S<T>(T);", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.item);
    EXPECT_EQ(augmented(c.item, c.insertions), c.expected);
  }
}

// The where clause that the impls repeat, as test::summary shows it (an
// invisible group as «…»): as written, or followed by `T: Debug`.
std::string where_clause(std::string_view item, bool augment) {
  Source source(item);
  syntax::DeriveInput input;
  if (!syntax::parse_derive_input(source.tree, &input)) return source.error();
  Source param("T");
  generics::InferredBounds bounds(source.call.arena);
  if (augment) bounds.insert(param.whole(), kDebug);
  wire::Output output(source.call.arena);
  wire::Tokens out(output);
  if (augment) {
    bounds.augment_where_clause(out, source.tree, input.generics);
  } else {
    generics::write_where_clause(out, source.tree, input.generics.where_clause);
  }
  return test::summary(test::read_output(out));
}

// A macro that passes `where`, a `,` or a run of predicates as a fragment
// wraps it in an invisible group: the clause comes out as if written flat.
// Groups inside a predicate (around its type or a bound) stay. (A comma
// keeps its spacing: where it ends the clause, it is Alone as in a group.)
TEST(InferredBounds, WhereClausesComeOutFlat) {
  struct Row {
    int line;
    std::string_view item;
    std::string_view flat;
  };
  const Row rows[] = {
      {__LINE__, "struct S<T, U>(T, U) where T: Copy __none(, U: Clone);",
       "struct S<T, U>(T, U) where T: Copy, U: Clone;"},
      {__LINE__, "struct S<T, U>(T, U) where T: Copy __none(, U: Clone,);",
       "struct S<T, U>(T, U) where T: Copy, U: Clone, ;"},
      {__LINE__, "struct S<T, U>(T, U) where T: Copy __none(,) U: Clone;",
       "struct S<T, U>(T, U) where T: Copy, U: Clone;"},
      {__LINE__, "struct S<T>(T) where T: Copy __none(,);", "struct S<T>(T) where T: Copy, ;"},
      {__LINE__, "struct S __none(where) u8: Copy;", "struct S where u8: Copy;"},
      {__LINE__, "struct S<T>(T) __none(where T: Copy,);", "struct S<T>(T) where T: Copy, ;"},
      {__LINE__, "struct S<T> __none(where T: Copy) { t: T }",
       "struct S<T> where T: Copy { t: T }"},
      {__LINE__, "struct S<T, U>(T, U) where T: __none(Copy,) U: Clone;",
       "struct S<T, U>(T, U) where T: Copy, U: Clone;"},
      {__LINE__, "struct S<T>(T) where T: Copy, __none();", "struct S<T>(T) where T: Copy, ;"},
      {__LINE__, "struct S<T>(T) where __none();", "struct S<T>(T) where;"},
      // Within a predicate, groups are the predicate's own.
      {__LINE__, "struct S<T>(T) where __none(T): __none(Copy);",
       "struct S<T>(T) where __none(T): __none(Copy);"},
      {__LINE__, "struct S<T, U>(T, U) where T: Copy, __none() U: Clone;",
       "struct S<T, U>(T, U) where T: Copy, __none() U: Clone;"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.item);
    EXPECT_EQ(where_clause(row.item, false), where_clause(row.flat, false));
    EXPECT_EQ(where_clause(row.item, true), where_clause(row.flat, true));
  }
  EXPECT_EQ(where_clause("struct S<T>(T) where T: Copy __none(, T: Clone);", false),
            "where T : Copy , T : Clone");
}

// A type inserted again keeps the tokens, and so the spans, of its first
// insertion; the item's where clause keeps its own.
TEST(InferredBounds, KeepsTheTokensOfTheFirstInsertion) {
  Source source("struct S<T>(T) where T: Clone;");
  syntax::DeriveInput item;
  ASSERT_TRUE(syntax::parse_derive_input(source.tree, &item));
  const syntax::Tree& tree = source.tree;
  const syntax::Extent field = tree.types[tree.fields[item.fields.first].type].tokens;
  const syntax::Extent predicate =
      tree.predicates[item.generics.where_clause.first_predicate].tokens;
  generics::InferredBounds bounds(source.call.arena);
  bounds.insert(tree.range(field), kDebug);
  bounds.insert(tree.range(syntax::Extent{predicate.first, predicate.first + 1}), kDisplay);
  wire::Output output(source.call.arena);
  wire::Tokens out(output);
  bounds.augment_where_clause(out, tree, item.generics);
  EXPECT_EQ(
      source.positions(source.output(out)),
      "where@1:16 T@1:22:@1:23 Clone@1:25, T@1:13: ::core::fmt::Debug + ::core::fmt::Display");
}

}  // namespace
}  // namespace quenix
