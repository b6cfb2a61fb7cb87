// Bound inference: which fields mention the item's type parameters, and the
// where-clause predicates collected for one generated implementation.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quenix/syntax/tree.h"
#include "quenix/token_tree.h"

namespace quenix::generics {

// The identifiers of the item's type parameters (not lifetimes or consts),
// compared by their written text.
class ParamsInScope {
 public:
  explicit ParamsInScope(const syntax::Generics& generics);

  bool contains(const Ident& ident) const { return idents_.count(ident.to_string()) > 0; }
  // Whether `ty` mentions one of the parameters, by crawl().
  bool intersects(const syntax::Type& ty) const;

 private:
  std::set<std::string, std::less<>> idents_;
};

// Sets `found` when the type path `ty` is one of the parameters or has one
// among the type arguments of its segments, recursively. Other kinds of type
// are not looked into.
void crawl(const ParamsInScope& scope, const syntax::Type& ty, bool& found);

// (type, bound) pairs for one impl, deduplicated by token text, kept in the
// order of first insertion.
class InferredBounds {
 public:
  void insert(TokenStream ty, TokenStream bound);

  // The item's where clause followed by one predicate per collected type:
  // `Type: Bound1 + Bound2`.
  syntax::WhereClause augment_where_clause(const syntax::Generics& generics) const;

 private:
  struct Bounds {
    std::set<std::string> texts;
    std::vector<TokenStream> bounds;
  };
  // Each type's token text and the tokens of its first insertion.
  std::vector<std::pair<std::string, TokenStream>> types_in_order_;
  std::map<std::string, Bounds> bounds_by_type_;
};

}  // namespace quenix::generics
