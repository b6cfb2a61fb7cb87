#include "quenix/ast.h"

#include <string>

#include "quenix/fmt.h"

namespace quenix::ast {
namespace {

constexpr std::string_view kUnionNotSupported = "union as errors are not supported";

}  // namespace

Span member_span(const Member& member) {
  if (const Ident* name = std::get_if<Ident>(&member)) return name->span();
  return std::get<Index>(member).span;
}

Ident tuple_binding(std::uint32_t index, Span span) {
  return Ident(Text("_" + std::to_string(index)), span);
}

Ident member_binding(const Member& member) {
  if (const Ident* name = std::get_if<Ident>(&member)) return *name;
  const Index& index = std::get<Index>(member);
  return tuple_binding(index.index, index.span);
}

bool same_member(const Member& a, const Member& b) {
  if (a.index() != b.index()) return false;
  if (const Ident* name = std::get_if<Ident>(&a)) return *name == std::get<Ident>(b);
  return std::get<Index>(a).index == std::get<Index>(b).index;
}

Result<Input> Input::from_syn(const syntax::DeriveInput& node) {
  switch (node.kind) {
    case syntax::DeriveInput::Kind::Struct: {
      auto s = Struct::from_syn(node);
      if (!s) return s.take_error();
      return Input{std::move(*s)};
    }
    case syntax::DeriveInput::Kind::Enum: {
      auto e = Enum::from_syn(node);
      if (!e) return e.take_error();
      return Input{std::move(*e)};
    }
    case syntax::DeriveInput::Kind::Union: break;
  }
  return Error::spanned(node.tokens, kUnionNotSupported);
}

Result<Struct> Struct::from_syn(const syntax::DeriveInput& node) {
  auto attrs = attr::get(node.attrs);
  if (!attrs) return attrs.take_error();
  generics::ParamsInScope scope(node.generics);
  Span span = attrs->span().value_or(Span::call_site());
  auto fields = Field::multiple_from_syn(node.fields, scope, span);
  if (!fields) return fields.take_error();
  if (attrs->display) fmt::expand_shorthand(*attrs->display, *fields);
  return Struct{std::move(*attrs), node.ident, &node.generics, std::move(*fields)};
}

Result<Enum> Enum::from_syn(const syntax::DeriveInput& node) {
  auto attrs = attr::get(node.attrs);
  if (!attrs) return attrs.take_error();
  generics::ParamsInScope scope(node.generics);
  Span span = attrs->span().value_or(Span::call_site());
  std::vector<Variant> variants;
  variants.reserve(node.variants.size());
  for (const syntax::Variant& node_variant : node.variants) {
    auto variant = Variant::from_syn(node_variant, scope, span);
    if (!variant) return variant.take_error();
    // A variant without a display of its own takes a copy of the enum's;
    // one with neither display nor transparent takes the enum's transparent.
    if (!variant->attrs.display) variant->attrs.display = attrs->display;
    if (variant->attrs.display) {
      fmt::expand_shorthand(*variant->attrs.display, variant->fields);
    } else if (!variant->attrs.transparent) {
      variant->attrs.transparent = attrs->transparent;
    }
    variants.push_back(std::move(*variant));
  }
  return Enum{std::move(*attrs), node.ident, &node.generics, std::move(variants)};
}

Result<Variant> Variant::from_syn(const syntax::Variant& node, const generics::ParamsInScope& scope,
                                  Span span) {
  auto attrs = attr::get(node.attrs);
  if (!attrs) return attrs.take_error();
  Span variant_span = attrs->span().value_or(span);
  auto fields = Field::multiple_from_syn(node.fields, scope, variant_span);
  if (!fields) return fields.take_error();
  return Variant{&node, std::move(*attrs), node.ident, std::move(*fields)};
}

Result<std::vector<Field>> Field::multiple_from_syn(const syntax::Fields& fields,
                                                    const generics::ParamsInScope& scope,
                                                    Span span) {
  std::vector<Field> out;
  out.reserve(fields.fields.size());
  for (std::size_t i = 0; i < fields.fields.size(); ++i) {
    auto field = Field::from_syn(i, fields.fields[i], scope, span);
    if (!field) return field.take_error();
    out.push_back(std::move(*field));
  }
  return out;
}

Result<Field> Field::from_syn(std::size_t position, const syntax::Field& node,
                              const generics::ParamsInScope& scope, Span span) {
  auto attrs = attr::get(node.attrs);
  if (!attrs) return attrs.take_error();
  // A tuple field is addressed by position; it carries the span of the
  // governing display or transparent attribute (never one of its own).
  Member member =
      node.ident ? Member(*node.ident) : Member(Index{static_cast<std::uint32_t>(position), span});
  return Field{&node, std::move(*attrs), std::move(member), &node.ty, scope.intersects(node.ty)};
}

}  // namespace quenix::ast
