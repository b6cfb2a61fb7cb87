// The derive input: a struct, enum or union with its fields and variants.
#include "grammar.h"

namespace quenix::syntax {
namespace {

inline constexpr TokenKind kStruct = TokenKind::keyword("struct");
inline constexpr TokenKind kEnum = TokenKind::keyword("enum");
inline constexpr TokenKind kUnion = TokenKind::keyword("union");

// `= expr` after a field's type (a default value) or after a variant (its
// discriminant): the `=` and the expression.
Result<TokenStream> parse_eq_expression(ParseStream& input) {
  Cursor start = input.cursor();
  take_punct(input);
  if (Status expr = skip_expression(input); !expr) return expr.take_error();
  return input.tokens_since(start);
}

// A named field `attrs vis [unsafe] name: Type [= default]`, or a tuple
// field `attrs vis Type [= default]`.
Result<Field> parse_field(ParseStream& input, bool named) {
  Cursor start = input.cursor();
  Field field;
  auto attrs = parse_outer_attributes(input);
  if (!attrs) return attrs.take_error();
  field.attrs = std::move(*attrs);
  auto vis = parse_visibility(input);
  if (!vis) return vis.take_error();
  field.vis = std::move(*vis);
  if (named) {
    if (input.peek(kUnsafe)) take_ident(input);
    auto name = parse_name(input);
    if (!name) return name.take_error();
    field.ident = std::move(*name);
    if (auto colon = input.parse_punct(":"); !colon) return colon.take_error();
  }
  auto ty = parse_type(input);
  if (!ty) return ty.take_error();
  field.ty = std::move(*ty);
  if (peek_lone_eq(input)) {
    if (auto value = parse_eq_expression(input); !value) return value.take_error();
  }
  field.tokens = input.tokens_since(start);
  return field;
}

// `{ a: A, b: B }` or `(A, B)`: fields separated by commas, a trailing one
// allowed.
Result<Fields> parse_fields(ParseStream& input, Fields::Kind kind) {
  bool named = kind == Fields::Kind::Named;
  auto group = input.parse_group(named ? Delimiter::Brace : Delimiter::Parenthesis);
  if (!group) return group.take_error();
  ParseStream content = group->content;
  auto list =
      parse_terminated(content, [named](ParseStream& in) { return parse_field(in, named); });
  if (!list) return list.take_error();
  Fields fields;
  fields.kind = kind;
  fields.fields = std::move(*list).into_values();
  return fields;
}

Result<Variant> parse_variant(ParseStream& input) {
  Cursor start = input.cursor();
  Variant variant;
  auto attrs = parse_outer_attributes(input);
  if (!attrs) return attrs.take_error();
  variant.attrs = std::move(*attrs);
  // The parser takes a visibility here; the compiler rejects it later.
  if (auto vis = parse_visibility(input); !vis) return vis.take_error();
  auto name = parse_name(input);
  if (!name) return name.take_error();
  variant.ident = std::move(*name);
  if (input.peek(kBrace) || input.peek(kParen)) {
    auto fields =
        parse_fields(input, input.peek(kBrace) ? Fields::Kind::Named : Fields::Kind::Unnamed);
    if (!fields) return fields.take_error();
    variant.fields = std::move(*fields);
  }
  if (peek_lone_eq(input)) {
    auto discriminant = parse_eq_expression(input);
    if (!discriminant) return discriminant.take_error();
    variant.discriminant = std::move(*discriminant);
  }
  variant.tokens = input.tokens_since(start);
  return variant;
}

Status parse_where_into(ParseStream& input, Generics& generics) {
  auto clause = parse_where_clause(input);
  if (!clause) return clause.take_error();
  generics.where_clause = std::move(*clause);
  return {};
}

// After `struct Name<…>`: `{ … }`, `where … { … }`, `(…) where …;`,
// `where …;` or `;`.
Status parse_struct_body(ParseStream& input, DeriveInput& item) {
  Lookahead1 lookahead(input);
  if (lookahead.peek(kWhere)) {
    if (Status clause = parse_where_into(input, item.generics); !clause) return clause;
    Lookahead1 after_where(input);
    if (after_where.peek(kBrace)) {
      auto fields = parse_fields(input, Fields::Kind::Named);
      if (!fields) return fields.take_error();
      item.fields = std::move(*fields);
      return {};
    }
    if (after_where.peek(kSemi)) {
      take_punct(input);
      return {};
    }
    return after_where.error();
  }
  if (lookahead.peek(kParen)) {
    auto fields = parse_fields(input, Fields::Kind::Unnamed);
    if (!fields) return fields.take_error();
    item.fields = std::move(*fields);
    if (Status clause = parse_where_into(input, item.generics); !clause) return clause;
    if (auto semi = input.parse_punct(";"); !semi) return semi.take_error();
    return {};
  }
  if (lookahead.peek(kBrace)) {
    auto fields = parse_fields(input, Fields::Kind::Named);
    if (!fields) return fields.take_error();
    item.fields = std::move(*fields);
    return {};
  }
  if (lookahead.peek(kSemi)) {
    take_punct(input);
    return {};
  }
  return lookahead.error();
}

// After `enum Name<…>`: `where …`, then the variants in braces.
Status parse_enum_body(ParseStream& input, DeriveInput& item) {
  if (Status clause = parse_where_into(input, item.generics); !clause) return clause;
  auto group = input.parse_group(Delimiter::Brace);
  if (!group) return group.take_error();
  ParseStream content = group->content;
  auto variants = parse_terminated(content, parse_variant);
  if (!variants) return variants.take_error();
  item.variants = std::move(*variants).into_values();
  return {};
}

// After `union Name<…>`: `where …`, then named fields.
Status parse_union_body(ParseStream& input, DeriveInput& item) {
  if (Status clause = parse_where_into(input, item.generics); !clause) return clause;
  auto fields = parse_fields(input, Fields::Kind::Named);
  if (!fields) return fields.take_error();
  item.fields = std::move(*fields);
  return {};
}

Result<DeriveInput> parse_item(ParseStream& input) {
  Cursor start = input.cursor();
  DeriveInput item;
  auto attrs = parse_outer_attributes(input);
  if (!attrs) return attrs.take_error();
  item.attrs = std::move(*attrs);
  auto vis = parse_visibility(input);
  if (!vis) return vis.take_error();
  item.vis = std::move(*vis);

  Lookahead1 lookahead(input);
  if (lookahead.peek(kStruct)) {
    item.kind = DeriveInput::Kind::Struct;
  } else if (lookahead.peek(kEnum)) {
    item.kind = DeriveInput::Kind::Enum;
  } else if (lookahead.peek(kUnion)) {
    item.kind = DeriveInput::Kind::Union;
  } else {
    return lookahead.error();
  }
  take_ident(input);
  auto name = parse_name(input);
  if (!name) return name.take_error();
  item.ident = std::move(*name);
  auto generics = parse_generics(input);
  if (!generics) return generics.take_error();
  item.generics = std::move(*generics);

  Status body = item.kind == DeriveInput::Kind::Struct ? parse_struct_body(input, item)
                : item.kind == DeriveInput::Kind::Enum ? parse_enum_body(input, item)
                                                       : parse_union_body(input, item);
  if (!body) return body.take_error();
  item.tokens = input.tokens_since(start);
  return item;
}

}  // namespace

Result<DeriveInput> parse_derive_input(const TokenStream& tokens) {
  TokenBuffer buffer(tokens);
  ParseStream input(buffer.begin(), Span::call_site());
  auto item = parse_item(input);
  if (!item) return item;
  if (Status rest = input.expect_empty(); !rest) return rest.take_error();
  return item;
}

}  // namespace quenix::syntax
