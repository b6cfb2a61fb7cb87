// Validation: the rules that look at more than one attribute of the finished
// model, each reporting its fixed message at the offending node. The first
// violated rule ends validation.
#include "quenix/valid.h"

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
  return Error::spanned(attribute.tokens, std::string(message));
}

bool is_non_static(const syntax::Lifetime& lifetime) { return lifetime.ident != "static"; }

// The rules shared by a struct and a variant: their own attributes, the
// transparent shape, the fields' attributes, and each field's own.
Status validate_fields_owner(const attr::Attrs& attrs, const std::vector<Field>& fields,
                             const TokenStream* variant_node) {
  if (Status s = check_non_field_attrs(attrs); !s) return s;
  if (attrs.transparent) {
    if (fields.size() != 1) {
      if (variant_node) return Error::spanned(*variant_node, std::string(kTransparentOneField));
      return at_attribute(*attrs.transparent->attribute, kTransparentOneField);
    }
    if (const syntax::Attribute* source = fields.front().attrs.source) {
      return at_attribute(*source,
                          variant_node ? kTransparentVariantSource : kTransparentStructSource);
    }
  }
  if (Status s = check_field_attrs(fields); !s) return s;
  for (const Field& field : fields) {
    if (Status s = field.validate(); !s) return s;
  }
  return {};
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

Status check_field_attrs(const std::vector<Field>& fields) {
  const Field* from_field = nullptr;
  const Field* source_field = nullptr;
  const Field* backtrace_field = nullptr;
  bool has_backtrace = false;
  for (const Field& field : fields) {
    if (field.attrs.from) {
      if (from_field) return at_attribute(*field.attrs.from, kDuplicateFrom);
      from_field = &field;
    }
    if (field.attrs.source) {
      if (source_field) return at_attribute(*field.attrs.source, kDuplicateSource);
      source_field = &field;
    }
    if (field.attrs.backtrace) {
      if (backtrace_field) return at_attribute(*field.attrs.backtrace, kDuplicateBacktrace);
      backtrace_field = &field;
      has_backtrace = true;
    }
    if (field.attrs.transparent) {
      return at_attribute(*field.attrs.transparent->attribute, kTransparentOnField);
    }
    if (field.is_backtrace()) has_backtrace = true;
  }
  if (from_field && source_field && !ast::same_member(from_field->member, source_field->member)) {
    return at_attribute(*from_field->attrs.from, kFromNotSource);
  }
  if (from_field) {
    std::size_t max_fields;
    if (backtrace_field) {
      max_fields = ast::same_member(backtrace_field->member, from_field->member) ? 1 : 2;
    } else {
      max_fields = has_backtrace ? 2 : 1;
    }
    if (fields.size() > max_fields) return at_attribute(*from_field->attrs.from, kFromOtherFields);
  }
  const Field* source = source_field ? source_field : from_field;
  if (source && contains_non_static_lifetime(*source->ty)) {
    return Error::spanned(source->ty->tokens, std::string(kNonStaticSource));
  }
  return {};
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
    return Error::spanned(attrs.display->attribute->tokens, std::string(valid::kDisplayOnField));
  }
  return {};
}

Status Enum::validate() const {
  if (Status s = valid::check_non_field_attrs(attrs); !s) return s;
  bool has_display = this->has_display();
  for (const Variant& variant : variants) {
    if (Status s = variant.validate(); !s) return s;
    if (has_display && !variant.attrs.display && !variant.attrs.transparent) {
      return Error::spanned(variant.node->tokens, std::string(valid::kMissingDisplay));
    }
  }
  std::set<std::string> from_types;
  for (const Variant& variant : variants) {
    const Field* from = variant.from_field();
    if (!from) continue;
    if (!from_types.insert(to_text(from->ty->tokens)).second) {
      return Error::spanned(from->node->tokens, std::string(valid::kSameFromType));
    }
  }
  return {};
}

}  // namespace quenix::ast
