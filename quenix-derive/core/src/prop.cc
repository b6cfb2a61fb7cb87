// Field roles: which field is the source, which one a From conversion fills,
// which one supplies the backtrace; and the queries on field types they and
// the generators share. Pure queries over the model.
#include "quenix/ast.h"

namespace quenix::ast {

// If several fields carry the mark, the first one in order is taken.
const Field* Fields::from_field() const {
  for (const Field& field : *this) {
    if (field.attrs.from) return &field;
  }
  return nullptr;
}

// A `from` mark makes a field the source too, so the field from_field finds can also be the answer
// here. The first marked field wins, whichever of the two marks it has.
const Field* Fields::source_field() const {
  // An explicit mark anywhere beats a field that is merely named `source`.
  for (const Field& field : *this) {
    if (field.attrs.from || field.attrs.source) return &field;
  }
  for (const Field& field : *this) {
    if (field.member.is_ident("source")) return &field;
  }
  return nullptr;
}

// The attribute is looked for on all fields before any type is judged, so a marked field wins over
// an earlier one whose type merely looks like a backtrace.
const Field* Fields::backtrace_field() const {
  for (const Field& field : *this) {
    if (field.attrs.backtrace) return &field;
  }
  for (const Field& field : *this) {
    if (field.is_backtrace()) return &field;
  }
  return nullptr;
}

// Null also when the backtrace lives in the very field that from_field returns, so a caller must
// not read null as "no backtrace"; backtrace_field answers that.
const Field* Fields::distinct_backtrace_field() const {
  const Field* backtrace = backtrace_field();
  if (!backtrace) return nullptr;
  const Field* from = from_field();
  if (from && same_member(from->member, backtrace->member)) return nullptr;
  return backtrace;
}

// Goes by the last path segment alone: `std::backtrace::Backtrace` and `Backtrace<>` match,
// `Backtrace<T>` does not. The match is on spelling, so an alias of another name is not
// recognized.
bool type_is_backtrace(const syntax::Tree& tree, const syntax::Type& ty) {
  if (ty.kind != syntax::TypeKind::Path) return false;
  const syntax::Segment& last = tree.last_segment(tree.paths[ty.path]);
  if (!tree.token(last.ident).is_ident("Backtrace")) return false;
  return last.arguments == syntax::ArgumentsKind::None ||
         (last.arguments == syntax::ArgumentsKind::AngleBracketed && last.argument_count == 0);
}

// The `T` of `Option<T>`, under any path that ends in `Option`, or null. The result points into
// the tree's type table and is not the caller's to free.
const syntax::Type* option_argument(const syntax::Tree& tree, const syntax::Type& ty) {
  if (ty.kind != syntax::TypeKind::Path) return nullptr;
  const syntax::Segment& last = tree.last_segment(tree.paths[ty.path]);
  if (!tree.token(last.ident).is_ident("Option")) return nullptr;
  if (last.arguments != syntax::ArgumentsKind::AngleBracketed || last.argument_count != 1) {
    return nullptr;
  }
  const syntax::GenericArgument& only = tree.arguments[last.first_argument];
  if (only.kind != syntax::GenericArgument::Kind::Type) return nullptr;
  return &tree.types[only.type];
}

// Peels one layer only: `Option<Option<T>>` gives `Option<T>`.
const syntax::Type& unoptional(const syntax::Tree& tree, const syntax::Type& ty) {
  const syntax::Type* inner = option_argument(tree, ty);
  return inner ? *inner : ty;
}

// With both marks present, the span of `source` is used; with neither, that of the member itself.
Span Field::source_span(const syntax::Tree& tree) const {
  if (attrs.source) return tree.token(attrs.source->name).span;
  if (attrs.from) return tree.token(attrs.from->name).span;
  return member_span(member);
}

// A transparent variant counts even when none of its fields is a source. An enum without variants
// gives false.
bool Enum::has_source() const {
  for (std::uint32_t v = 0; v < variant_count; ++v) {
    if (variants[v].source_field() || variants[v].attrs.transparent) return true;
  }
  return false;
}

bool Enum::has_backtrace() const {
  for (std::uint32_t v = 0; v < variant_count; ++v) {
    if (variants[v].backtrace_field()) return true;
  }
  return false;
}

// One variant with a display attribute is enough. Without any, all variants must be transparent:
// one transparent and one plain variant give false.
bool Enum::has_display() const {
  if (attrs.display || attrs.transparent) return true;
  for (std::uint32_t v = 0; v < variant_count; ++v) {
    if (variants[v].attrs.display) return true;
  }
  for (std::uint32_t v = 0; v < variant_count; ++v) {
    if (!variants[v].attrs.transparent) return false;
  }
  return true;  // every variant is transparent, or there are none
}

}  // namespace quenix::ast
