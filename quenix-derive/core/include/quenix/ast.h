// The input model: the derived struct or enum, its variants and fields, with
// their helper attributes read and their display shorthand expanded. Records
// borrow from the parsed derive input, which outlives them.
//
// The queries on the records live beside the rules they implement: field
// roles in prop.cc, validation in valid.cc.
#pragma once

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "quenix/attr.h"
#include "quenix/error.h"
#include "quenix/generics.h"
#include "quenix/syntax/tree.h"
#include "quenix/token_tree.h"

namespace quenix::ast {

// A tuple field's position, with the span that generated code gives it.
struct Index {
  std::uint32_t index;
  Span span;
};

// How generated code addresses a field: its name, or its position.
using Member = std::variant<Ident, Index>;

Span member_span(const Member& member);
// The local that generated code binds a tuple field to: `_0`, `_1`, …
Ident tuple_binding(std::uint32_t index, Span span);
// The local that generated patterns bind a member to: a named field's own
// identifier, or `_N` at the position's span.
Ident member_binding(const Member& member);
// Same identifier text, or same position; spans play no part.
bool same_member(const Member& a, const Member& b);

struct Field {
  const syntax::Field* node;  // never null
  attr::Attrs attrs;
  Member member;
  const syntax::Type* ty;  // never null; the type of `node`
  bool contains_generic = false;

  static Result<Field> from_syn(std::size_t position, const syntax::Field& node,
                                const generics::ParamsInScope& scope, Span span);
  static Result<std::vector<Field>> multiple_from_syn(const syntax::Fields& fields,
                                                      const generics::ParamsInScope& scope,
                                                      Span span);

  // Field roles (prop.cc).
  bool is_backtrace() const;
  // The span for generated code that calls into this field as the source.
  Span source_span() const;

  Status validate() const;  // valid.cc
};

struct Variant {
  const syntax::Variant* node;  // never null
  attr::Attrs attrs;
  Ident ident;
  std::vector<Field> fields;

  static Result<Variant> from_syn(const syntax::Variant& node, const generics::ParamsInScope& scope,
                                  Span span);

  // Field roles (prop.cc): null when there is none.
  const Field* from_field() const;
  const Field* source_field() const;
  const Field* backtrace_field() const;
  const Field* distinct_backtrace_field() const;

  Status validate() const;  // valid.cc
};

struct Struct {
  attr::Attrs attrs;
  Ident ident;
  const syntax::Generics* generics;  // never null
  std::vector<Field> fields;

  static Result<Struct> from_syn(const syntax::DeriveInput& node);

  const Field* from_field() const;
  const Field* source_field() const;
  const Field* backtrace_field() const;
  const Field* distinct_backtrace_field() const;

  Status validate() const;
};

struct Enum {
  attr::Attrs attrs;
  Ident ident;
  const syntax::Generics* generics;  // never null
  std::vector<Variant> variants;

  static Result<Enum> from_syn(const syntax::DeriveInput& node);

  bool has_source() const;
  bool has_display() const;
  bool has_backtrace() const;

  Status validate() const;
};

struct Input {
  std::variant<Struct, Enum> value;

  static Result<Input> from_syn(const syntax::DeriveInput& node);
  Status validate() const;
};

// Field roles over one field list (prop.cc).
const Field* from_field(const std::vector<Field>& fields);
const Field* source_field(const std::vector<Field>& fields);
const Field* backtrace_field(const std::vector<Field>& fields);
bool type_is_backtrace(const syntax::Type& ty);

}  // namespace quenix::ast
