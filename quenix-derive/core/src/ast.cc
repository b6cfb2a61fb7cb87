#include "quenix/ast.h"

#include "quenix/fmt.h"

namespace quenix::ast {
namespace {

constexpr TextView kUnionNotSupported = "union as errors are not supported";

// The tuple members' span of an item or variant with these attributes,
// else `fallback`.
Span members_span(const attr::Attrs& attrs, Span fallback) {
  Span span;
  // Attrs::span writes its argument only when it returns true, so the default span is not what
  // comes back.
  return attrs.span(&span) ? span : fallback;
}

}  // namespace

Token tuple_binding(Arena& arena, std::uint32_t index, Span span) {
  char name[1 + kMaxDecimalDigits];  // `_` and the digits, at its end
  std::size_t size = 1 + decimal(index, name + sizeof name).size();
  name[sizeof name - size] = '_';
  return make_ident(arena.copy(TextView(name + sizeof name - size, size)), span);
}

Token member_binding(Arena& arena, const Member& member) {
  if (is_named(member)) return member;
  return tuple_binding(arena, member.integer_value(), member.span);
}

bool same_member(const Member& a, const Member& b) {
  if (is_named(a) != is_named(b)) return false;
  if (is_named(a)) return same_ident(a, b);
  return a.integer_value() == b.integer_value();
}

bool Input::from_syn(syntax::Tree& tree, const syntax::DeriveInput& node, Input* out) {
  switch (node.kind) {
    case syntax::DeriveInput::Kind::Struct:
      out->kind = Kind::Struct;
      return Struct::from_syn(tree, node, &out->struct_);
    case syntax::DeriveInput::Kind::Enum:
      out->kind = Kind::Enum;
      return Enum::from_syn(tree, node, &out->enum_);
    case syntax::DeriveInput::Kind::Union: break;
  }
  return tree.call.fail_over(tree.range(node.tokens), kUnionNotSupported);
}

bool Struct::from_syn(syntax::Tree& tree, const syntax::DeriveInput& node, Struct* out) {
  if (!attr::get(tree, node.attrs, &out->attrs)) return false;
  // Built before the fields, since each field asks it whether its type uses one of the generics.
  generics::ParamsInScope scope(tree, node.generics);
  Span span = members_span(out->attrs, Span::call_site());
  if (!Fields::from_syn(tree, node.fields, scope, span, &out->fields)) return false;
  if (out->attrs.display) fmt::expand_shorthand(tree.call, out->attrs.display, out->fields);
  out->ident = tree.token(node.ident);
  out->generics = &node.generics;
  return true;
}

bool Enum::from_syn(syntax::Tree& tree, const syntax::DeriveInput& node, Enum* out) {
  if (!attr::get(tree, node.attrs, &out->attrs)) return false;
  generics::ParamsInScope scope(tree, node.generics);
  Span span = members_span(out->attrs, Span::call_site());
  out->variants = tree.call.arena.allocate_array<Variant>(node.variant_count);
  out->variant_count = 0;
  // Every variant's message is written out whole, so their sum is a floor
  // of the output: past kMaxOutput, an inherited message is refused before
  // each variant copies it.
  std::size_t messages = 0;
  for (std::uint32_t v = 0; v < node.variant_count; ++v) {
    Variant& variant = out->variants[v];
    variant = Variant();
    if (!Variant::from_syn(tree, tree.variants[node.first_variant + v], scope, span, &variant)) {
      return false;
    }
    ++out->variant_count;
    // A variant without a display of its own takes a copy of the enum's;
    // one with neither display nor transparent takes the enum's transparent.
    if (!variant.attrs.display) variant.attrs.display = out->attrs.display;
    if (variant.attrs.display) {
      messages += variant.attrs.display.value.size();
      if (messages > kMaxOutput)
        return tree.call.fail_over(tree.range(node.tokens), kOutputTooLarge);
      fmt::expand_shorthand(tree.call, variant.attrs.display, variant.fields);
    } else if (!variant.attrs.transparent) {
      variant.attrs.transparent = out->attrs.transparent;
    }
  }
  out->ident = tree.token(node.ident);
  out->generics = &node.generics;
  return true;
}

bool Variant::from_syn(syntax::Tree& tree, const syntax::Variant& node,
                       const generics::ParamsInScope& scope, Span span, Variant* out) {
  if (!attr::get(tree, node.attrs, &out->attrs)) return false;
  // The nearest attribute wins: the variant's own, then the enum's, then the call site.
  Span variant_span = members_span(out->attrs, span);
  if (!Fields::from_syn(tree, node.fields, scope, variant_span, &out->fields)) return false;
  out->node = &node;
  out->ident = tree.token(node.ident);
  return true;
}

bool Fields::from_syn(syntax::Tree& tree, syntax::FieldList fields,
                      const generics::ParamsInScope& scope, Span span, Fields* out) {
  out->data = tree.call.arena.allocate_array<Field>(fields.count);
  out->size = 0;
  for (std::uint32_t i = 0; i < fields.count; ++i) {
    Field& field = out->data[i];
    field = Field();
    if (!Field::from_syn(tree, i, tree.fields[fields.first + i], scope, span, &field)) {
      return false;
    }
    // Counted only after success, so size covers complete fields only.
    ++out->size;
  }
  return true;
}

bool Field::from_syn(syntax::Tree& tree, std::uint32_t position, const syntax::Field& node,
                     const generics::ParamsInScope& scope, Span span, Field* out) {
  if (!attr::get(tree, node.attrs, &out->attrs)) return false;
  out->node = &node;
  out->ty = &tree.types[node.type];
  // A tuple field is addressed by position; it carries the span of the
  // governing display or transparent attribute (never one of its own).
  out->member = node.ident != kNone ? tree.token(node.ident) : make_integer(position, span);
  out->contains_generic = scope.intersects(*out->ty);
  out->backtrace_type = type_is_backtrace(tree, *out->ty);
  return true;
}

}  // namespace quenix::ast
