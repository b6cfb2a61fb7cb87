#include "quenix/generics.h"

#include <stdexcept>

#include "quenix/print.h"
#include "quenix/quote.h"

namespace quenix::generics {

using syntax::GenericArgument;
using syntax::PathArguments;
using syntax::Type;

ParamsInScope::ParamsInScope(const syntax::Generics& generics) {
  for (const auto& pair : generics.params.pairs) {
    if (pair.value.kind == syntax::GenericParam::Kind::Type) {
      idents_.insert(pair.value.ident.to_string());
    }
  }
}

bool ParamsInScope::intersects(const Type& ty) const {
  bool found = false;
  crawl(*this, ty, found);
  return found;
}

void crawl(const ParamsInScope& scope, const Type& ty, bool& found) {
  if (ty.kind != Type::Kind::Path) return;
  const syntax::Path& path = ty.path;
  if (!ty.qself && !path.leading_colon && path.segments.size() == 1) {
    const syntax::PathSegment& only = path.last();
    if (only.arguments.kind == PathArguments::Kind::None && scope.contains(only.ident)) {
      found = true;
    }
  }
  for (const auto& segment : path.segments.pairs) {
    const PathArguments& arguments = segment.value.arguments;
    if (arguments.kind != PathArguments::Kind::AngleBracketed) continue;
    for (const auto& argument : arguments.args.pairs) {
      if (argument.value.kind == GenericArgument::Kind::Type)
        crawl(scope, **argument.value.type, found);
    }
  }
}

void InferredBounds::insert(TokenStream ty, TokenStream bound) {
  std::string type_text = to_text(ty);
  auto [entry, fresh] = bounds_by_type_.try_emplace(type_text);
  if (fresh) types_in_order_.emplace_back(type_text, std::move(ty));
  if (entry->second.texts.insert(to_text(bound)).second) {
    entry->second.bounds.push_back(std::move(bound));
  }
}

syntax::WhereClause InferredBounds::augment_where_clause(const syntax::Generics& generics) const {
  syntax::WhereClause clause = generics.where_clause
                                   ? *generics.where_clause
                                   : syntax::WhereClause{Ident("where", Span::call_site()), {}};
  for (const auto& [text, ty] : types_in_order_) {
    TokenStream predicate = ty;
    predicate.push(Punct(':', Spacing::Alone));
    bool first = true;
    for (const TokenStream& bound : bounds_by_type_.at(text).bounds) {
      if (!first) predicate.push(Punct('+', Spacing::Alone));
      predicate.append(bound);
      first = false;
    }
    auto parsed = syntax::parse_where_predicate(predicate);
    if (!parsed) {
      throw std::logic_error("inferred bound does not parse: " + to_text(predicate));
    }
    clause.predicates.push(std::move(*parsed));
  }
  return clause;
}

}  // namespace quenix::generics
