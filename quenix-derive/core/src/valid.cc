// Validation: the rules that look at more than one attribute of the finished
// model, each reporting its fixed message at the offending node. The first
// violated rule ends validation.
#include "quenix/valid.h"

#include <algorithm>
#include <set>
#include <string>

#include "quenix/print.h"

namespace quenix::valid {
namespace {

using ast::Field;

constexpr std::string_view kFromNotOnField =
    "not expected here; the #[from] attribute belongs on a specific field";
constexpr std::string_view kSourceNotOnField =
    "not expected here; the #[source] attribute belongs on a specific field";
constexpr std::string_view kBacktraceNotOnField =
    "not expected here; the #[backtrace] attribute belongs on a specific field";
constexpr std::string_view kTransparentAndDisplay =
    "cannot have both #[error(transparent)] and a display attribute";
constexpr std::string_view kTransparentOneField =
    "#[error(transparent)] requires exactly one field";
constexpr std::string_view kTransparentStructSource =
    "transparent error struct can't contain #[source]";
constexpr std::string_view kTransparentVariantSource =
    "transparent variant can't contain #[source]";
constexpr std::string_view kDuplicateFrom = "duplicate #[from] attribute";
constexpr std::string_view kDuplicateSource = "duplicate #[source] attribute";
constexpr std::string_view kDuplicateBacktrace = "duplicate #[backtrace] attribute";
constexpr std::string_view kTransparentOnField =
    "#[error(transparent)] needs to go outside the enum or struct, not on an individual field";
constexpr std::string_view kFromNotSource =
    "#[from] is only supported on the source field, not any other field";
constexpr std::string_view kFromOtherFields =
    "deriving From requires no fields other than source and backtrace";
constexpr std::string_view kNonStaticSource =
    "non-static lifetimes are not allowed in the source of an error, because std::error::Error "
    "requires the source is dyn Error + 'static";
constexpr std::string_view kDisplayOnField =
    "not expected here; the #[error(...)] attribute belongs on top of a struct or an enum variant";
constexpr std::string_view kMissingDisplay = "missing #[error(\"...\")] display attribute";
constexpr std::string_view kSameFromType =
    "cannot derive From because another variant has the same source type";

Error at_attribute(const syntax::Attribute& attribute, std::string_view message) {
  return Error::spanned(attribute.tokens, message);
}

bool is_non_static(const syntax::Lifetime& lifetime) { return lifetime.ident != "static"; }

// #[error(transparent)] forwards everything to exactly one field, which takes
// no #[source]: forwarding to it already makes it the source.
Status check_transparent_shape(const attr::Attrs& attrs, const std::vector<Field>& fields,
                               const TokenStream* variant_node) {
  if (!attrs.transparent) return {};
  if (fields.size() != 1) {
    if (variant_node) return Error::spanned(*variant_node, kTransparentOneField);
    return at_attribute(*attrs.transparent->attribute, kTransparentOneField);
  }
  if (const syntax::Attribute* source = fields.front().attrs.source) {
    return at_attribute(*source,
                        variant_node ? kTransparentVariantSource : kTransparentStructSource);
  }
  return {};
}

// The rules shared by a struct and a variant: their own attributes, the
// transparent shape, the fields' attributes, and each field's own.
Status validate_fields_owner(const attr::Attrs& attrs, const std::vector<Field>& fields,
                             const TokenStream* variant_node) {
  if (Status s = check_non_field_attrs(attrs); !s) return s;
  if (Status s = check_transparent_shape(attrs, fields, variant_node); !s) return s;
  if (Status s = check_field_attrs(fields); !s) return s;
  for (const Field& field : fields) {
    if (Status s = field.validate(); !s) return s;
  }
  return {};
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
Status record_once(const syntax::Attribute* attribute, const Field& field, const Field*& first,
                   std::string_view duplicate) {
  if (!attribute) return {};
  if (first) return at_attribute(*attribute, duplicate);
  first = &field;
  return {};
}

// The rules on one field, given the fields before it.

Status check_duplicate_from(const Field& field, FieldRoles& roles) {
  return record_once(field.attrs.from, field, roles.from, kDuplicateFrom);
}

Status check_duplicate_source(const Field& field, FieldRoles& roles) {
  return record_once(field.attrs.source, field, roles.source, kDuplicateSource);
}

Status check_duplicate_backtrace(const Field& field, FieldRoles& roles) {
  return record_once(field.attrs.backtrace, field, roles.backtrace, kDuplicateBacktrace);
}

Status check_transparent_on_field(const Field& field) {
  if (!field.attrs.transparent) return {};
  return at_attribute(*field.attrs.transparent->attribute, kTransparentOnField);
}

// The rules on the roles, once every field has passed the rules above.

// #[from] and #[source] on different fields would name two sources.
Status check_from_is_source(const FieldRoles& roles) {
  if (!roles.from || !roles.source) return {};
  if (ast::same_member(roles.from->member, roles.source->member)) return {};
  return at_attribute(*roles.from->attrs.from, kFromNotSource);
}

// The generated From impl fills the source and, at most, one backtrace
// besides it: the field with #[backtrace] when there is one (which may be the
// from field itself), else a field whose type is a backtrace.
Status check_from_has_no_other_fields(const std::vector<Field>& fields, const FieldRoles& roles) {
  if (!roles.from) return {};
  bool backtrace_besides = roles.backtrace
                               ? !ast::same_member(roles.backtrace->member, roles.from->member)
                               : std::any_of(fields.begin(), fields.end(),
                                             [](const Field& f) { return f.is_backtrace(); });
  std::size_t allowed = backtrace_besides ? 2 : 1;
  if (fields.size() <= allowed) return {};
  return at_attribute(*roles.from->attrs.from, kFromOtherFields);
}

// The source, by #[source] or else by #[from], must be 'static to be handed
// out as `dyn Error + 'static`.
Status check_source_is_static(const FieldRoles& roles) {
  const Field* source = roles.source ? roles.source : roles.from;
  if (!source || !contains_non_static_lifetime(*source->ty)) return {};
  return Error::spanned(source->ty->tokens, kNonStaticSource);
}

}  // namespace

Status check_non_field_attrs(const attr::Attrs& attrs) {
  if (attrs.from) return at_attribute(*attrs.from, kFromNotOnField);
  if (attrs.source) return at_attribute(*attrs.source, kSourceNotOnField);
  if (attrs.backtrace) return at_attribute(*attrs.backtrace, kBacktraceNotOnField);
  if (attrs.display && attrs.transparent) {
    return at_attribute(*attrs.display->attribute, kTransparentAndDisplay);
  }
  return {};
}

// Each field meets the rules on one field before the next field does, so a
// fault of an earlier field is reported first; the rules on the roles follow.
Status check_field_attrs(const std::vector<Field>& fields) {
  FieldRoles roles;
  for (const Field& field : fields) {
    if (Status s = check_duplicate_from(field, roles); !s) return s;
    if (Status s = check_duplicate_source(field, roles); !s) return s;
    if (Status s = check_duplicate_backtrace(field, roles); !s) return s;
    if (Status s = check_transparent_on_field(field); !s) return s;
  }
  if (Status s = check_from_is_source(roles); !s) return s;
  if (Status s = check_from_has_no_other_fields(fields, roles); !s) return s;
  return check_source_is_static(roles);
}

bool contains_non_static_lifetime(const syntax::Type& ty) {
  switch (ty.kind) {
    case syntax::Type::Kind::Path: {
      const syntax::PathArguments& arguments = ty.path.last().arguments;
      if (arguments.kind != syntax::PathArguments::Kind::AngleBracketed) return false;
      for (const auto& pair : arguments.args.pairs) {
        const syntax::GenericArgument& argument = pair.value;
        if (argument.kind == syntax::GenericArgument::Kind::Lifetime &&
            is_non_static(*argument.lifetime)) {
          return true;
        }
        if (argument.kind == syntax::GenericArgument::Kind::Type &&
            contains_non_static_lifetime(**argument.type)) {
          return true;
        }
      }
      return false;
    }
    case syntax::Type::Kind::Reference: return ty.lifetime && is_non_static(*ty.lifetime);
    default: return false;
  }
}

}  // namespace quenix::valid

namespace quenix::ast {

Status Input::validate() const {
  return std::visit([](const auto& item) { return item.validate(); }, value);
}

Status Struct::validate() const { return valid::validate_fields_owner(attrs, fields, nullptr); }

Status Variant::validate() const {
  return valid::validate_fields_owner(attrs, fields, &node->tokens);
}

Status Field::validate() const {
  if (attrs.display) {
    return Error::spanned(attrs.display->attribute->tokens, valid::kDisplayOnField);
  }
  return {};
}

Status Enum::validate() const {
  if (Status s = valid::check_non_field_attrs(attrs); !s) return s;
  bool has_display = this->has_display();
  for (const Variant& variant : variants) {
    if (Status s = variant.validate(); !s) return s;
    if (has_display && !variant.attrs.display && !variant.attrs.transparent) {
      return Error::spanned(variant.node->tokens, valid::kMissingDisplay);
    }
  }
  std::set<std::string> from_types;
  for (const Variant& variant : variants) {
    const Field* from = variant.from_field();
    if (!from) continue;
    if (!from_types.insert(to_text(from->ty->tokens)).second) {
      return Error::spanned(from->node->tokens, valid::kSameFromType);
    }
  }
  return {};
}

}  // namespace quenix::ast
