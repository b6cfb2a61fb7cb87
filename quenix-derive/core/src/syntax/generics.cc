// Generic parameters, where clauses, and the pieces of an impl header.
#include "grammar.h"

namespace quenix::syntax {
namespace {

// The default of a const parameter: a literal, a block, or a name
// (`= 3`, `= { N + 1 }`, `= N`).
Status parse_const_default(ParseStream& input) {
  if (peek_const_argument(input)) return parse_const_argument(input);
  auto ty = parse_type(input);
  if (!ty) return ty.take_error();
  return {};
}

Result<GenericParam> parse_generic_param(ParseStream& input) {
  Cursor start = input.cursor();
  GenericParam param;
  auto attrs = parse_outer_attributes(input);
  if (!attrs) return attrs.take_error();
  param.attrs = std::move(*attrs);
  Lookahead1 lookahead(input);
  if (lookahead.peek(kLifetime)) {
    param.kind = GenericParam::Kind::Lifetime;
    param.lifetime = *input.parse_lifetime();
    if (peek_lone_colon(input)) {
      param.colon = take_punct(input);
      auto bounds = parse_lifetime_bounds(input);
      if (!bounds) return bounds.take_error();
      param.bounds = std::move(*bounds);
    }
  } else if (lookahead.peek(kConst)) {
    param.kind = GenericParam::Kind::Const;
    take_ident(input);
    auto name = parse_name(input);
    if (!name) return name.take_error();
    param.ident = std::move(*name);
    if (auto colon = input.parse_punct(":"); !colon) return colon.take_error();
    auto ty = parse_type(input);
    if (!ty) return ty.take_error();
    param.const_ty = std::move(*ty);
    if (peek_lone_eq(input)) {
      Cursor default_start = input.cursor();
      take_punct(input);
      if (Status value = parse_const_default(input); !value) return value.take_error();
      param.default_value = input.tokens_since(default_start);
    }
  } else if (peek_name(input) || lookahead.peek(kIdent)) {
    param.kind = GenericParam::Kind::Type;
    param.ident = take_ident(input);
    if (peek_lone_colon(input)) {
      param.colon = take_punct(input);
      auto bounds = parse_bounds(input);
      if (!bounds) return bounds.take_error();
      param.bounds = std::move(*bounds);
    }
    if (peek_lone_eq(input)) {
      Cursor default_start = input.cursor();
      take_punct(input);
      auto value = parse_type(input);
      if (!value) return value.take_error();
      param.default_value = input.tokens_since(default_start);
    }
  } else {
    return lookahead.error();
  }
  param.tokens = input.tokens_since(start);
  return param;
}

// The separator after a parameter in an impl header's list: a comma with
// the span of the one the user wrote after that parameter, if any. Puncts
// of the pieces are Alone: other tokens follow them than in the source.
Punct separator(const Punctuated<GenericParam>::Pair& pair) {
  return Punct(',', Spacing::Alone, pair.punct ? pair.punct->span() : Span::call_site());
}

Result<Generics> parse_generic_params(ParseStream& input) {
  Generics generics;
  generics.lt = take_punct(input);
  auto params = parse_terminated(input, parse_generic_param, kGt);
  if (!params) return params.take_error();
  generics.params = std::move(*params);
  generics.gt = take_punct(input);
  return generics;
}

}  // namespace

TokenStream GenericParam::without_default() const {
  if (default_value.empty() || default_value.size() > tokens.size()) return tokens;
  return TokenStream(tokens.begin(),
                     tokens.end() - static_cast<std::ptrdiff_t>(default_value.size()));
}

TokenStream GenericParam::as_argument() const {
  if (kind == Kind::Lifetime && lifetime) return lifetime->tokens();
  return TokenStream{ident};
}

bool Generics::has_type_params() const {
  for (const auto& pair : params.pairs) {
    if (pair.value.kind == GenericParam::Kind::Type) return true;
  }
  return false;
}

TokenStream Generics::tokens() const {
  TokenStream out;
  if (!lt) return out;
  out.push(*lt);
  out.append(params.tokens());
  if (gt) out.push(*gt);
  return out;
}

TokenStream WhereClause::tokens() const {
  TokenStream out;
  if (predicates.empty()) return out;
  out.push(where_token);
  out.append(predicates.tokens());
  return out;
}

Generics::Split Generics::split_for_impl() const {
  Split split;
  if (where_clause) split.where_clause = where_clause->tokens();
  if (params.empty()) return split;

  // Lifetimes first, then type and const parameters, each in their order.
  std::vector<const Punctuated<GenericParam>::Pair*> ordered;
  for (const auto& pair : params.pairs) {
    if (pair.value.kind == GenericParam::Kind::Lifetime) ordered.push_back(&pair);
  }
  for (const auto& pair : params.pairs) {
    if (pair.value.kind != GenericParam::Kind::Lifetime) ordered.push_back(&pair);
  }

  Punct open('<', Spacing::Alone, lt ? lt->span() : Span::call_site());
  Punct close('>', Spacing::Alone, gt ? gt->span() : Span::call_site());
  split.impl_generics.push(open);
  split.ty_generics.push(open);
  for (std::size_t i = 0; i < ordered.size(); ++i) {
    split.impl_generics.append(ordered[i]->value.without_default());
    split.ty_generics.append(ordered[i]->value.as_argument());
    if (i + 1 < ordered.size()) {
      split.impl_generics.push(separator(*ordered[i]));
      split.ty_generics.push(separator(*ordered[i]));
    }
  }
  split.impl_generics.push(close);
  split.ty_generics.push(close);
  return split;
}

Result<Generics> parse_generics(ParseStream& input) {
  if (!input.peek(kLt)) return Generics();
  // A parameter list is one level of nesting: binders such as
  // `for<T: for<U: …>>` nest without a type between them.
  return nested(input, parse_generic_params);
}

Result<std::optional<WhereClause>> parse_where_clause(ParseStream& input) {
  if (!input.peek(kWhere)) return std::optional<WhereClause>();
  WhereClause clause;
  clause.where_token = take_ident(input);
  // The clause ends where the item's body (or its `;`) begins.
  auto predicate_begins = [](const ParseStream& in) {
    return !in.is_empty() && !in.peek(kBrace) && !in.peek(kSemi) && !peek_lone_eq(in);
  };
  auto predicates = parse_separated(input, kComma, predicate_begins,
                                    [](ParseStream& in) { return parse_where_predicate(in); });
  if (!predicates) return predicates.take_error();
  clause.predicates = std::move(*predicates);
  return std::optional<WhereClause>(std::move(clause));
}

Result<WherePredicate> parse_where_predicate(ParseStream& input) {
  Cursor start = input.cursor();
  WherePredicate predicate;
  if (input.peek(kLifetime)) {
    predicate.kind = WherePredicate::Kind::Lifetime;
    predicate.lifetime = *input.parse_lifetime();
    if (auto colon = input.parse_punct(":"); !colon) return colon.take_error();
    auto bounds = parse_lifetime_bounds(input);
    if (!bounds) return bounds.take_error();
    predicate.bounds = std::move(*bounds);
  } else {
    predicate.kind = WherePredicate::Kind::Type;
    if (input.peek(kFor) && input.peek2(kLt)) {
      take_ident(input);
      auto binder = parse_generics(input);
      if (!binder) return binder.take_error();
    }
    auto ty = parse_type(input);
    if (!ty) return ty.take_error();
    predicate.bounded_ty = std::move(*ty);
    if (peek_lone_eq(input)) {
      // `T::Item = U`: the parser takes it, the compiler rejects it later.
      take_punct(input);
      auto rhs = parse_type(input);
      if (!rhs) return rhs.take_error();
    } else {
      if (auto colon = input.parse_punct(":"); !colon) return colon.take_error();
      auto bounds = parse_bounds(input);
      if (!bounds) return bounds.take_error();
      predicate.bounds = std::move(*bounds);
    }
  }
  predicate.tokens = input.tokens_since(start);
  return predicate;
}

Result<WherePredicate> parse_where_predicate(const TokenStream& tokens) {
  TokenBuffer buffer(tokens);
  ParseStream input(buffer.begin(), Span::call_site());
  auto predicate = parse_where_predicate(input);
  if (!predicate) return predicate;
  if (Status rest = input.expect_empty(); !rest) return rest.take_error();
  return predicate;
}

}  // namespace quenix::syntax
