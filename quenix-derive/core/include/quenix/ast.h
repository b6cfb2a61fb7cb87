// The input model: the derived struct or enum, its variants and fields, with
// their helper attributes read and their display shorthand expanded. Records
// live in the call's arena and borrow from the parsed derive input (the
// tree), which outlives them.
//
// The queries on the records live beside the rules they implement: field
// roles in prop.cc, validation in valid.cc.
#pragma once

#include <cstdint>

#include "quenix/attr.h"
#include "quenix/error.h"
#include "quenix/generics.h"
#include "quenix/syntax/tree.h"
#include "quenix/token.h"

namespace quenix::ast {

// How generated code addresses a field: a named field's identifier, or a
// tuple field's position as an unsuffixed integer literal (its
// integer_value()) with the span that generated code gives it. Either goes into
// generated code as it is (`self.name`, `self.0`, `{ 0: x }`).
using Member = Token;

inline bool is_named(const Member& member) { return member.kind == TokenKind::Ident; }
inline Span member_span(const Member& member) { return member.span; }
// The local that generated code binds a tuple field to: `_0`, `_1`, …
Token tuple_binding(Arena& arena, std::uint32_t index, Span span);
// The local that generated patterns bind a member to: a named field's own
// identifier, or `_N` at the position's span.
Token member_binding(Arena& arena, const Member& member);
// Same identifier text, or same position; spans play no part.
bool same_member(const Member& a, const Member& b);

struct Field {
  const syntax::Field* node = nullptr;  // never null once built
  attr::Attrs attrs;
  Member member;
  const syntax::Type* ty = nullptr;  // the type of `node`
  bool contains_generic = false;
  // Whether the type is `Backtrace` (any path ending in it, without
  // arguments): what is_backtrace() answers, read once from the type.
  bool backtrace_type = false;

  [[nodiscard]] static bool from_syn(syntax::Tree& tree, std::uint32_t position,
                                     const syntax::Field& node,
                                     const generics::ParamsInScope& scope, Span span, Field* out);

  // Field roles (prop.cc).
  bool is_backtrace() const { return backtrace_type; }
  // The span for generated code that calls into this field as the source.
  Span source_span(const syntax::Tree& tree) const;

  [[nodiscard]] bool validate(syntax::Tree& tree) const;  // valid.cc
};

// The fields of one struct or variant, a run in the arena.
struct Fields {
  Field* data = nullptr;
  std::uint32_t size = 0;

  bool empty() const { return size == 0; }
  Field* begin() const { return data; }
  Field* end() const { return data + size; }
  Field& operator[](std::uint32_t i) const { return data[i]; }

  [[nodiscard]] static bool from_syn(syntax::Tree& tree, syntax::FieldList fields,
                                     const generics::ParamsInScope& scope, Span span, Fields* out);

  // Field roles over the list (prop.cc): null when there is none.
  const Field* from_field() const;
  const Field* source_field() const;
  const Field* backtrace_field() const;
  // The backtrace field, unless it is the from field itself.
  const Field* distinct_backtrace_field() const;
};

struct Variant {
  const syntax::Variant* node = nullptr;  // never null once built
  attr::Attrs attrs;
  Token ident;
  Fields fields;

  [[nodiscard]] static bool from_syn(syntax::Tree& tree, const syntax::Variant& node,
                                     const generics::ParamsInScope& scope, Span span, Variant* out);

  const Field* from_field() const { return fields.from_field(); }
  const Field* source_field() const { return fields.source_field(); }
  const Field* backtrace_field() const { return fields.backtrace_field(); }
  const Field* distinct_backtrace_field() const { return fields.distinct_backtrace_field(); }

  [[nodiscard]] bool validate(syntax::Tree& tree) const;  // valid.cc
};

struct Struct {
  attr::Attrs attrs;
  Token ident;
  const syntax::Generics* generics = nullptr;  // never null once built
  Fields fields;

  [[nodiscard]] static bool from_syn(syntax::Tree& tree, const syntax::DeriveInput& node,
                                     Struct* out);

  const Field* from_field() const { return fields.from_field(); }
  const Field* source_field() const { return fields.source_field(); }
  const Field* backtrace_field() const { return fields.backtrace_field(); }
  const Field* distinct_backtrace_field() const { return fields.distinct_backtrace_field(); }

  [[nodiscard]] bool validate(syntax::Tree& tree) const;
};

struct Enum {
  attr::Attrs attrs;
  Token ident;
  const syntax::Generics* generics = nullptr;  // never null once built
  Variant* variants = nullptr;
  std::uint32_t variant_count = 0;

  [[nodiscard]] static bool from_syn(syntax::Tree& tree, const syntax::DeriveInput& node,
                                     Enum* out);

  bool has_source() const;
  bool has_display() const;
  bool has_backtrace() const;

  [[nodiscard]] bool validate(syntax::Tree& tree) const;
};

// A struct or an enum: a kind tag and the fields of its cases.
struct Input {
  enum class Kind : std::uint8_t { Struct, Enum };
  Kind kind = Kind::Struct;
  Struct struct_;
  Enum enum_;

  [[nodiscard]] static bool from_syn(syntax::Tree& tree, const syntax::DeriveInput& node,
                                     Input* out);
  [[nodiscard]] bool validate(syntax::Tree& tree) const;
};

// Queries on a field's type, which field roles, validation rules and the
// generators share (prop.cc).

// Whether `ty` is `Backtrace`: a path whose last segment is `Backtrace`
// with no arguments (or `<>`).
bool type_is_backtrace(const syntax::Tree& tree, const syntax::Type& ty);
// The `E` of `Option<E>`: of a path whose last segment is `Option` with one
// type argument; null for any other type.
const syntax::Type* option_argument(const syntax::Tree& tree, const syntax::Type& ty);
inline bool type_is_option(const syntax::Tree& tree, const syntax::Type& ty) {
  return option_argument(tree, ty) != nullptr;
}
// The `E` of `Option<E>`, else `ty` itself.
const syntax::Type& unoptional(const syntax::Tree& tree, const syntax::Type& ty);

}  // namespace quenix::ast
