// The helper attributes of one item, variant or field: reading them
// (`#[error(...)]`, `#[source]`, `#[backtrace]`, `#[from]`), the tokens of
// display arguments with their `.field` shorthand, and the rendering of a
// display attribute as the call that writes the message.
#pragma once

#include <cstdint>

#include "quenix/base.h"
#include "quenix/error.h"
#include "quenix/syntax/parse.h"
#include "quenix/syntax/tree.h"
#include "quenix/token.h"
#include "quenix/wire.h"

namespace quenix::attr {

// The formatting traits (format_traits.def), in their declared order (which
// orders bounds).
enum class Trait : std::uint8_t {
#define QUENIX_FORMAT_TRAIT(name, type_char) name,
#include "quenix/format_traits.def"
#undef QUENIX_FORMAT_TRAIT
};
inline constexpr std::uint32_t kTraitCount = 0
#define QUENIX_FORMAT_TRAIT(name, type_char) +1
#include "quenix/format_traits.def"
#undef QUENIX_FORMAT_TRAIT
    ;
// A display's field_traits hold one bit a trait.
static_assert(kTraitCount <= 16, "a set of traits is 16 bits");

// `::core::fmt::Debug`, …, all at the call site.
void trait_path(wire::Tokens& out, Trait trait);

// The `#[error(transparent)]` marker; absent when `attribute` is null.
struct TransparentAttr {
  const syntax::Attribute* attribute = nullptr;
  Span span;  // the `transparent` keyword
  explicit operator bool() const { return attribute != nullptr; }
};

// A display attribute `#[error("format", args…)]`; absent when `attribute`
// is null.
struct Display {
  const syntax::Attribute* attribute = nullptr;
  // The format string: the input's literal, or (once the shorthand is
  // expanded) a string made with the rewritten text.
  Token format_string;
  TextView value;  // the format string's value, escapes processed
  // The argument tokens after the format string: empty, or beginning with
  // the comma that followed it, the `.field` shorthand rewritten.
  Range arguments;
  // The tokens that follow `arguments`: the named arguments that the
  // shorthand adds.
  Range added_arguments;
  bool needs_formatting = false;
  bool uses_display_adapter = false;
  // Per field position, the traits its placeholders require (bit 1 << Trait);
  // null when none is required.
  const std::uint16_t* field_traits = nullptr;
  std::uint32_t field_count = 0;

  explicit operator bool() const { return attribute != nullptr; }
  bool requires(std::uint32_t position, Trait trait) const {
    return field_traits != nullptr && position < field_count &&
           (field_traits[position] >> static_cast<unsigned>(trait) & 1u) != 0;
  }
};

// The message-writing expression of a display: `__formatter.write_str("…")`
// when it needs no formatting, else `::core::write!(__formatter, "…" args)`.
void render(wire::Tokens& out, const Display& display);

struct Attrs {
  Display display;
  const syntax::Attribute* source = nullptr;
  const syntax::Attribute* backtrace = nullptr;
  const syntax::Attribute* from = nullptr;
  TransparentAttr transparent;

  // The span that tuple members of this item or variant carry: the format
  // string's, else the `transparent` keyword's; false when neither is there.
  bool span(Span* out) const;
};

// A role attribute written twice: on one field (get()), or on two fields of
// one struct or variant (valid). Defined in attr.cc, where the header's
// every reader does not pay for their constant evaluation.
extern const TextView kDuplicateSource;
extern const TextView kDuplicateBacktrace;
extern const TextView kDuplicateFrom;

// Reads the outer attributes of one item, variant or field. Attributes other
// than the four helpers are ignored.
[[nodiscard]] bool get(syntax::Tree& tree, syntax::AttributeList attributes, Attrs* out);

// Parses one `#[error(...)]` into `attrs.display` or `attrs.transparent`.
[[nodiscard]] bool parse_error_attribute(syntax::Tree& tree, Attrs& attrs,
                                         const syntax::Attribute& attribute);

// Copies the remaining tokens of `input` into `out`, rewriting `.field`,
// `.0` and `.0.1` where an expression begins into the local names `field`,
// `_0`, `_0.1`.
[[nodiscard]] bool parse_token_expr(syntax::ParseStream& input, bool expr_start, TokenWriter& out);

}  // namespace quenix::attr
