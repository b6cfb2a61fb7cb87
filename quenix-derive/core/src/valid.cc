// Validation: the rules that look at more than one attribute of the finished
// model, each reporting its fixed message at the offending node. The first
// violated rule ends validation.
#include "quenix/valid.h"

namespace quenix::valid {
namespace {

using ast::Field;

constexpr TextView kFromNotOnField =
    "not expected here; the #[from] attribute belongs on a specific field";
constexpr TextView kSourceNotOnField =
    "not expected here; the #[source] attribute belongs on a specific field";
constexpr TextView kBacktraceNotOnField =
    "not expected here; the #[backtrace] attribute belongs on a specific field";
constexpr TextView kTransparentAndDisplay =
    "cannot have both #[error(transparent)] and a display attribute";
constexpr TextView kTransparentOneField = "#[error(transparent)] requires exactly one field";
constexpr TextView kTransparentStructSource = "transparent error struct can't contain #[source]";
constexpr TextView kTransparentVariantSource = "transparent variant can't contain #[source]";
constexpr TextView kTransparentOnField =
    "#[error(transparent)] needs to go outside the enum or struct, not on an individual field";
constexpr TextView kFromNotSource =
    "#[from] is only supported on the source field, not any other field";
constexpr TextView kFromOtherFields =
    "deriving From requires no fields other than source and backtrace";
constexpr TextView kNonStaticSource =
    "non-static lifetimes are not allowed in the source of an error, because std::error::Error "
    "requires the source is dyn Error + 'static";
constexpr TextView kDisplayOnField =
    "not expected here; the #[error(...)] attribute belongs on top of a struct or an enum variant";
constexpr TextView kMissingDisplay = "missing #[error(\"...\")] display attribute";
constexpr TextView kSameFromType =
    "cannot derive From because another variant has the same source type";

bool at_attribute(const syntax::Tree& tree, const syntax::Attribute& attribute, TextView message) {
  return tree.call.fail_over(tree.range(attribute.tokens), message);
}

bool is_non_static(const syntax::Tree& tree, const syntax::Lifetime& lifetime) {
  return !tree.token(lifetime.ident).is_ident("static");
}

// #[error(transparent)] forwards everything to exactly one field, which takes
// no #[source]: forwarding to it already makes it the source.
bool check_transparent_shape(const syntax::Tree& tree, const attr::Attrs& attrs,
                             const ast::Fields& fields, const syntax::Variant* variant) {
  if (!attrs.transparent) return true;
  if (fields.size != 1) {
    if (variant) return tree.call.fail_over(tree.range(variant->tokens), kTransparentOneField);
    return at_attribute(tree, *attrs.transparent.attribute, kTransparentOneField);
  }
  if (const syntax::Attribute* source = fields[0].attrs.source) {
    return at_attribute(tree, *source,
                        variant ? kTransparentVariantSource : kTransparentStructSource);
  }
  return true;
}

// The rules shared by a struct and a variant: their own attributes, the
// transparent shape, the fields' attributes, and each field's own.
bool validate_fields_owner(syntax::Tree& tree, const attr::Attrs& attrs, const ast::Fields& fields,
                           const syntax::Variant* variant) {
  if (!check_non_field_attrs(tree, attrs)) return false;
  if (!check_transparent_shape(tree, attrs, fields, variant)) return false;
  if (!check_field_attrs(tree, fields)) return false;
  for (const Field& field : fields) {
    if (!field.validate(tree)) return false;
  }
  return true;
}

// The fields that the rules across fields have met so far: for each role
// attribute, the first field that carries it.
struct FieldRoles {
  const Field* from = nullptr;
  const Field* source = nullptr;
  const Field* backtrace = nullptr;
};

// Records `field` as the first to carry `attribute` (when it does), or fails
// with `duplicate` at the attribute when an earlier field carried it.
bool record_once(const syntax::Tree& tree, const syntax::Attribute* attribute, const Field& field,
                 const Field*& first, TextView duplicate) {
  if (!attribute) return true;
  if (first) return at_attribute(tree, *attribute, duplicate);
  first = &field;
  return true;
}

// The rules on one field, given the fields before it.

bool check_duplicate_from(const syntax::Tree& tree, const Field& field, FieldRoles& roles) {
  return record_once(tree, field.attrs.from, field, roles.from, attr::kDuplicateFrom);
}

bool check_duplicate_source(const syntax::Tree& tree, const Field& field, FieldRoles& roles) {
  return record_once(tree, field.attrs.source, field, roles.source, attr::kDuplicateSource);
}

bool check_duplicate_backtrace(const syntax::Tree& tree, const Field& field, FieldRoles& roles) {
  return record_once(tree, field.attrs.backtrace, field, roles.backtrace,
                     attr::kDuplicateBacktrace);
}

bool check_transparent_on_field(const syntax::Tree& tree, const Field& field) {
  if (!field.attrs.transparent) return true;
  return at_attribute(tree, *field.attrs.transparent.attribute, kTransparentOnField);
}

// The rules on the roles, once every field has passed the rules above.

// #[from] and #[source] on different fields would name two sources.
bool check_from_is_source(const syntax::Tree& tree, const FieldRoles& roles) {
  if (!roles.from || !roles.source) return true;
  if (ast::same_member(roles.from->member, roles.source->member)) return true;
  return at_attribute(tree, *roles.from->attrs.from, kFromNotSource);
}

// The generated From impl fills the source and, at most, one backtrace
// besides it: the field with #[backtrace] when there is one (which may be the
// from field itself), else a field whose type is a backtrace.
bool check_from_has_no_other_fields(const syntax::Tree& tree, const ast::Fields& fields,
                                    const FieldRoles& roles) {
  if (!roles.from) return true;
  bool backtrace_besides = false;
  if (roles.backtrace) {
    backtrace_besides = !ast::same_member(roles.backtrace->member, roles.from->member);
  } else {
    for (const Field& field : fields) backtrace_besides = backtrace_besides || field.is_backtrace();
  }
  std::uint32_t allowed = backtrace_besides ? 2 : 1;
  if (fields.size <= allowed) return true;
  return at_attribute(tree, *roles.from->attrs.from, kFromOtherFields);
}

// The source, by #[source] or else by #[from], must be 'static to be handed
// out as `dyn Error + 'static`.
bool check_source_is_static(const syntax::Tree& tree, const FieldRoles& roles) {
  const Field* source = roles.source ? roles.source : roles.from;
  if (!source || !contains_non_static_lifetime(tree, *source->ty)) return true;
  return tree.call.fail_over(tree.range(source->ty->tokens), kNonStaticSource);
}

}  // namespace

bool check_non_field_attrs(const syntax::Tree& tree, const attr::Attrs& attrs) {
  if (attrs.from) return at_attribute(tree, *attrs.from, kFromNotOnField);
  if (attrs.source) return at_attribute(tree, *attrs.source, kSourceNotOnField);
  if (attrs.backtrace) return at_attribute(tree, *attrs.backtrace, kBacktraceNotOnField);
  if (attrs.display && attrs.transparent) {
    return at_attribute(tree, *attrs.display.attribute, kTransparentAndDisplay);
  }
  return true;
}

// Each field meets the rules on one field before the next field does, so a
// fault of an earlier field is reported first; the rules on the roles follow.
bool check_field_attrs(const syntax::Tree& tree, const ast::Fields& fields) {
  FieldRoles roles;
  for (const Field& field : fields) {
    if (!check_duplicate_from(tree, field, roles)) return false;
    if (!check_duplicate_source(tree, field, roles)) return false;
    if (!check_duplicate_backtrace(tree, field, roles)) return false;
    if (!check_transparent_on_field(tree, field)) return false;
  }
  return check_from_is_source(tree, roles) && check_from_has_no_other_fields(tree, fields, roles) &&
         check_source_is_static(tree, roles);
}

bool contains_non_static_lifetime(const syntax::Tree& tree, const syntax::Type& ty) {
  switch (ty.kind) {
    case syntax::TypeKind::Path: {
      const syntax::Segment& last = tree.last_segment(tree.paths[ty.path]);
      if (last.arguments != syntax::ArgumentsKind::AngleBracketed) return false;
      for (std::uint32_t a = last.first_argument; a != kNone; a = tree.arguments[a].next) {
        const syntax::GenericArgument& argument = tree.arguments[a];
        if (argument.kind == syntax::GenericArgument::Kind::Lifetime &&
            is_non_static(tree, argument.lifetime)) {
          return true;
        }
        if (argument.kind == syntax::GenericArgument::Kind::Type &&
            contains_non_static_lifetime(tree, tree.types[argument.type])) {
          return true;
        }
      }
      return false;
    }
    case syntax::TypeKind::Reference:
      return ty.lifetime.ident != kNone && is_non_static(tree, ty.lifetime);
    default: return false;
  }
}

}  // namespace quenix::valid

namespace quenix::ast {

bool Input::validate(syntax::Tree& tree) const {
  return kind == Kind::Struct ? struct_.validate(tree) : enum_.validate(tree);
}

bool Struct::validate(syntax::Tree& tree) const {
  return valid::validate_fields_owner(tree, attrs, fields, nullptr);
}

bool Variant::validate(syntax::Tree& tree) const {
  return valid::validate_fields_owner(tree, attrs, fields, node);
}

bool Field::validate(syntax::Tree& tree) const {
  if (attrs.display)
    return tree.call.fail_over(tree.range(attrs.display.attribute->tokens), valid::kDisplayOnField);
  return true;
}

bool Enum::validate(syntax::Tree& tree) const {
  if (!valid::check_non_field_attrs(tree, attrs)) return false;
  bool has_display = this->has_display();
  for (std::uint32_t v = 0; v < variant_count; ++v) {
    const Variant& variant = variants[v];
    if (!variant.validate(tree)) return false;
    if (has_display && !variant.attrs.display && !variant.attrs.transparent) {
      return tree.call.fail_over(tree.range(variant.node->tokens), valid::kMissingDisplay);
    }
  }
  TextMap from_types(tree.call.arena);
  for (std::uint32_t v = 0; v < variant_count; ++v) {
    const Field* from = variants[v].from_field();
    if (!from) continue;
    bool fresh = false;
    from_types.insert(token_text(tree.range(from->ty->tokens), tree.call.arena), 0, &fresh);
    if (!fresh) return tree.call.fail_over(tree.range(from->node->tokens), valid::kSameFromType);
  }
  return true;
}

}  // namespace quenix::ast
