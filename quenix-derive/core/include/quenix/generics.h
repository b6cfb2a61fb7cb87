// Bound inference: which fields mention the item's type parameters, and the
// where-clause predicates collected for one generated implementation.
#pragma once

#include <cstdint>

#include "quenix/attr.h"
#include "quenix/base.h"
#include "quenix/syntax/tree.h"
#include "quenix/token.h"
#include "quenix/wire.h"

namespace quenix::generics {

// The identifiers of the item's type parameters (not lifetimes or consts),
// compared by their written text.
class ParamsInScope {
 public:
  ParamsInScope(const syntax::Tree& tree, const syntax::Generics& generics);

  bool contains(const Token& ident) const;
  // Whether `ty` mentions one of the parameters, by crawl().
  bool intersects(const syntax::Type& ty) const;

 private:
  friend void crawl(const ParamsInScope& scope, const syntax::Type& ty, bool& found);
  const syntax::Tree& tree_;
  Arena& arena_;
  TextMap idents_;
};

// Sets `found` when the type path `ty` is one of the parameters or has one
// among the type arguments of its segments, recursively. Other kinds of type
// are not looked into.
void crawl(const ParamsInScope& scope, const syntax::Type& ty, bool& found);

// The item's where clause as written: `where`, each predicate and the comma
// after it; nothing without a predicate. Token by token, so that an invisible
// group around a part of the clause (`where`, a `,`, a `, U: Clone`) leaves
// only its content, as it does where it lies inside a predicate's extent.
void write_where_clause(wire::Tokens& out, const syntax::Tree& tree,
                        const syntax::WhereClause& clause);

// What a collected predicate requires of its type: one of the formatting
// traits (the values of attr::Trait), `std::error::Error`, or
// `std::error::Error + 'static`.
enum class Bound : std::uint8_t {
  kError = attr::kTraitCount,
  kStaticError,
};
inline constexpr std::uint32_t kBoundCount = attr::kTraitCount + 2;
static_assert(kBoundCount <= 16, "InferredBounds keeps the bounds it has seen in 16 bits");
inline Bound bound_of(attr::Trait trait) { return static_cast<Bound>(trait); }

// (type, bound) pairs for one impl, deduplicated by token text, kept in the
// order of first insertion.
class InferredBounds {
 public:
  explicit InferredBounds(Arena& arena) : arena_(arena), index_(arena), types_(arena) {}

  // `ty`: the type's tokens in the input.
  void insert(Range ty, Bound bound);
  // `Self` as the type.
  void insert_self(Bound bound);

  // The item's where clause followed by one predicate per collected type,
  // `Type: Bound1 + Bound2`; nothing when there is no predicate at all.
  void augment_where_clause(wire::Tokens& out, const syntax::Tree& tree,
                            const syntax::Generics& generics) const;

 private:
  struct Entry {
    Range ty;  // empty: `Self`
    std::uint8_t bounds[kBoundCount];
    std::uint8_t count;
    std::uint16_t seen;  // bit 1 << Bound
  };
  void insert_text(TextView text, Range ty, Bound bound);

  Arena& arena_;
  TextMap index_;  // token text of a type -> its entry
  Array<Entry> types_;
};

}  // namespace quenix::generics
