// Field roles: which field is the source, which one a From conversion fills,
// which one supplies the backtrace. Pure queries over the model.
#include "quenix/ast.h"

namespace quenix::ast {
namespace {

template <class Predicate>
const Field* first_field(const std::vector<Field>& fields, Predicate matches) {
  for (const Field& field : fields) {
    if (matches(field)) return &field;
  }
  return nullptr;
}

const Field* distinct_backtrace(const std::vector<Field>& fields) {
  const Field* backtrace = backtrace_field(fields);
  if (!backtrace) return nullptr;
  const Field* from = from_field(fields);
  if (from && same_member(from->member, backtrace->member)) return nullptr;
  return backtrace;
}

}  // namespace

const Field* from_field(const std::vector<Field>& fields) {
  return first_field(fields, [](const Field& f) { return f.attrs.from != nullptr; });
}

const Field* source_field(const std::vector<Field>& fields) {
  // An explicit mark anywhere beats a field that is merely named `source`.
  if (const Field* marked =
          first_field(fields, [](const Field& f) { return f.attrs.from || f.attrs.source; })) {
    return marked;
  }
  return first_field(fields, [](const Field& f) {
    const Ident* name = std::get_if<Ident>(&f.member);
    return name && *name == "source";
  });
}

const Field* backtrace_field(const std::vector<Field>& fields) {
  if (const Field* marked =
          first_field(fields, [](const Field& f) { return f.attrs.backtrace != nullptr; })) {
    return marked;
  }
  return first_field(fields, [](const Field& f) { return f.is_backtrace(); });
}

bool type_is_backtrace(const syntax::Type& ty) {
  if (ty.kind != syntax::Type::Kind::Path) return false;
  const syntax::PathSegment& last = ty.path.last();
  if (last.ident != "Backtrace") return false;
  const syntax::PathArguments& args = last.arguments;
  return args.kind == syntax::PathArguments::Kind::None ||
         (args.kind == syntax::PathArguments::Kind::AngleBracketed && args.args.empty());
}

bool Field::is_backtrace() const { return type_is_backtrace(*ty); }

Span Field::source_span() const {
  if (attrs.source) return attrs.source->path.last().ident.span();
  if (attrs.from) return attrs.from->path.last().ident.span();
  return member_span(member);
}

const Field* Struct::from_field() const { return ast::from_field(fields); }
const Field* Struct::source_field() const { return ast::source_field(fields); }
const Field* Struct::backtrace_field() const { return ast::backtrace_field(fields); }
const Field* Struct::distinct_backtrace_field() const { return distinct_backtrace(fields); }

const Field* Variant::from_field() const { return ast::from_field(fields); }
const Field* Variant::source_field() const { return ast::source_field(fields); }
const Field* Variant::backtrace_field() const { return ast::backtrace_field(fields); }
const Field* Variant::distinct_backtrace_field() const { return distinct_backtrace(fields); }

bool Enum::has_source() const {
  for (const Variant& variant : variants) {
    if (variant.source_field() || variant.attrs.transparent) return true;
  }
  return false;
}

bool Enum::has_backtrace() const {
  for (const Variant& variant : variants) {
    if (variant.backtrace_field()) return true;
  }
  return false;
}

bool Enum::has_display() const {
  if (attrs.display || attrs.transparent) return true;
  for (const Variant& variant : variants) {
    if (variant.attrs.display) return true;
  }
  for (const Variant& variant : variants) {
    if (!variant.attrs.transparent) return false;
  }
  return true;  // every variant is transparent, or there are none
}

}  // namespace quenix::ast
