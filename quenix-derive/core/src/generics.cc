/*
 * Finds out whether a type mentions one of an item's type parameters, and writes the where clause
 * with the bounds gathered for such types. ParamsInScope collects the parameter names once, and
 * crawl then searches a type for them. InferredBounds gathers types with their bounds, merged by
 * the type's token text, and augment_where_clause writes them behind the predicates the user
 * already has.
 */
#include "quenix/generics.h"

#include "quenix/quote.h"

namespace quenix::generics {
namespace {

using syntax::GenericArgument;
using syntax::Type;

const Template kErrorBound("std::error::Error");
const Template kStaticErrorBound("std::error::Error + 'static");
const Template kSelf("Self");

// Every Bound other than the two error bounds is cast to attr::Trait, so the numeric values of the
// two enums must agree.
void write_bound(wire::Tokens& out, Bound bound) {
  switch (bound) {
    case Bound::kError: quote(out, Span::call_site(), kErrorBound); return;
    case Bound::kStaticError: quote(out, Span::call_site(), kStaticErrorBound); return;
    default: attr::trait_path(out, static_cast<attr::Trait>(bound)); return;
  }
}

}  // namespace

ParamsInScope::ParamsInScope(const syntax::Tree& tree, const syntax::Generics& generics)
    : tree_(tree), arena_(tree.call.arena), idents_(tree.call.arena) {
  for (std::uint32_t p = generics.first_param; p != kNone; p = tree.params[p].next) {
    const syntax::GenericParam& param = tree.params[p];
    if (param.kind == syntax::GenericParam::Kind::Type) {
      idents_.insert(written_ident(tree.token(param.ident), arena_), 0);
    }
  }
}

bool ParamsInScope::contains(const Token& ident) const {
  return idents_.size() != 0 && idents_.find(written_ident(ident, arena_)) != kNone;
}

bool ParamsInScope::intersects(const Type& ty) const {
  bool found = false;
  crawl(*this, ty, found);
  return found;
}

// Sets `found` but never clears it, so the caller starts it at false. Only path types are
// searched: `Vec<Option<T>>` reaches `T` through two recursive calls, while `&T` or `(T,)` returns
// at once.
void crawl(const ParamsInScope& scope, const Type& ty, bool& found) {
  if (ty.kind != syntax::TypeKind::Path) return;
  const syntax::Tree& tree = scope.tree_;
  const syntax::Path& path = tree.paths[ty.path];
  // A parameter is used only by a bare one-segment path. `T::Item` has two segments and `::T` a
  // leading colon, so neither counts here.
  if (!path.qualified && !path.leading_colon && path.segment_count == 1) {
    const syntax::Segment& only = tree.last_segment(path);
    if (only.arguments == syntax::ArgumentsKind::None && scope.contains(tree.token(only.ident))) {
      found = true;
    }
  }
  for (std::uint32_t s = path.first_segment; s != kNone; s = tree.segments[s].next) {
    const syntax::Segment& segment = tree.segments[s];
    if (segment.arguments != syntax::ArgumentsKind::AngleBracketed) continue;
    for (std::uint32_t a = segment.first_argument; a != kNone; a = tree.arguments[a].next) {
      const GenericArgument& argument = tree.arguments[a];
      if (argument.kind == GenericArgument::Kind::Type) {
        crawl(scope, tree.types[argument.type], found);
      }
    }
  }
}

void write_where_clause(wire::Tokens& out, const syntax::Tree& tree,
                        const syntax::WhereClause& clause) {
  if (clause.predicate_count == 0) return;
  out.token(tree.token(clause.where_token));
  for (std::uint32_t p = 0; p < clause.predicate_count; ++p) {
    const syntax::WherePredicate& predicate = tree.predicates[clause.first_predicate + p];
    out.range(tree.range(predicate.tokens));
    // The last predicate may have no comma; augment_where_clause then has to supply one before its
    // first addition.
    if (predicate.comma != kNone) out.token(tree.token(predicate.comma));
  }
}

void InferredBounds::insert(Range ty, Bound bound) {
  insert_text(token_text(ty, arena_), ty, bound);
}

void InferredBounds::insert_self(Bound bound) { insert_text(kSelfTokenText, Range{}, bound); }

void InferredBounds::insert_text(TextView text, Range ty, Bound bound) {
  bool fresh = false;
  // A new text gets the next index of types_, a known one yields its old index. Entries thus stay
  // in order of first insertion, which is also the order they are written in.
  std::uint32_t index = index_.insert(text, types_.size(), &fresh);
  if (fresh) {
    Entry entry{};
    entry.ty = ty;
    types_.push(entry);
  }
  Entry& entry = types_[index];
  // One bit per bound keeps duplicates out: value 3 gives mask 8. A Bound value must stay below 16
  // to fit the mask.
  auto bit = static_cast<std::uint16_t>(1u << static_cast<unsigned>(bound));
  if ((entry.seen & bit) != 0) return;
  entry.seen = static_cast<std::uint16_t>(entry.seen | bit);
  entry.bounds[entry.count++] = static_cast<std::uint8_t>(bound);
}

void InferredBounds::augment_where_clause(wire::Tokens& out, const syntax::Tree& tree,
                                          const syntax::Generics& generics) const {
  const syntax::WhereClause& clause = generics.where_clause;
  // Judged by predicates, not by the token: for a bare `where` the user's own token is written
  // below, without a second keyword.
  bool written = clause.predicate_count != 0;
  if (!written && types_.empty()) return;
  if (written) {
    write_where_clause(out, tree, clause);
  } else if (clause.where_token != kNone) {
    out.token(tree.token(clause.where_token));
  } else {
    out.ident("where", false, Span::call_site());
  }
  // `where T: Copy` needs a comma before the first added type, `where T: Copy,` does not.
  bool comma = written && !clause.trailing_comma;
  for (const Entry& entry : types_) {
    if (comma) out.punct(',', Spacing::Alone, Span::call_site());
    comma = true;
    // An empty range is the mark insert_self leaves for `Self`, which has no tokens in the input
    // to copy.
    if (entry.ty.empty()) {
      quote(out, Span::call_site(), kSelf);
    } else {
      out.range(entry.ty);
    }
    out.punct(':', Spacing::Alone, Span::call_site());
    for (std::uint8_t b = 0; b < entry.count; ++b) {
      if (b > 0) out.punct('+', Spacing::Alone, Span::call_site());
      write_bound(out, static_cast<Bound>(entry.bounds[b]));
    }
  }
}

}  // namespace quenix::generics
