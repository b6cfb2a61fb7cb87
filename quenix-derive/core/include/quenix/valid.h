// Validation of the finished model: every combination of helper attributes
// that the generators cannot honour is rejected at its span. The record
// operations (`Struct::validate`, …) are declared in ast.h.
#pragma once

#include "quenix/ast.h"
#include "quenix/attr.h"
#include "quenix/syntax/tree.h"

namespace quenix::valid {

// The rules for the attributes of a struct, enum or variant.
[[nodiscard]] bool check_non_field_attrs(const syntax::Tree& tree, const attr::Attrs& attrs);
// The rules across the fields of one struct or variant.
[[nodiscard]] bool check_field_attrs(const syntax::Tree& tree, const ast::Fields& fields);
bool contains_non_static_lifetime(const syntax::Tree& tree, const syntax::Type& ty);

}  // namespace quenix::valid
