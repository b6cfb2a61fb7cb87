// Validation of the finished model: every combination of helper attributes
// that the generators cannot honour is rejected at its span. The record
// operations (`Struct::validate`, …) are declared in ast.h.
#pragma once

#include <vector>

#include "quenix/ast.h"
#include "quenix/attr.h"
#include "quenix/error.h"
#include "quenix/syntax/tree.h"

namespace quenix::valid {

// The rules for the attributes of a struct, enum or variant.
Status check_non_field_attrs(const attr::Attrs& attrs);
// The rules across the fields of one struct or variant.
Status check_field_attrs(const std::vector<ast::Field>& fields);
bool contains_non_static_lifetime(const syntax::Type& ty);

}  // namespace quenix::valid
