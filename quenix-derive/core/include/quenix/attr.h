// The helper attributes of one item, variant or field: reading them
// (`#[error(...)]`, `#[source]`, `#[backtrace]`, `#[from]`), the tokens of
// display arguments with their `.field` shorthand, and the rendering of a
// display attribute as the call that writes the message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "quenix/error.h"
#include "quenix/syntax/lit.h"
#include "quenix/syntax/parse.h"
#include "quenix/syntax/tree.h"
#include "quenix/token_tree.h"
#include "quenix/wire.h"

namespace quenix::attr {

// The formatting traits (format_traits.def), in their declared order (which
// orders bounds).
enum class Trait : std::uint8_t {
#define QUENIX_FORMAT_TRAIT(name, type_char) name,
#include "quenix/format_traits.def"
#undef QUENIX_FORMAT_TRAIT
};

// `::core::fmt::Debug`, …, all at the call site.
TokenStream to_tokens(Trait trait);

// The `#[error(transparent)]` marker.
struct TransparentAttr {
  const syntax::Attribute* attribute;  // never null
  Span span;                           // the `transparent` keyword
};

// A display attribute `#[error("format", args…)]`.
struct Display {
  const syntax::Attribute* attribute;  // never null
  syntax::LitStr format_string;
  // Empty, or beginning with the comma that followed the format string.
  TokenStream arguments;
  bool needs_formatting = false;
  bool uses_display_adapter = false;
  // (field position, trait) pairs the placeholders require.
  std::set<std::pair<std::size_t, Trait>> field_traits;
};

// The message-writing expression of a display: `__formatter.write_str("…")`
// when it needs no formatting, else `::core::write!(__formatter, "…" args)`.
wire::Tokens render(const Display& display);

struct Attrs {
  std::optional<Display> display;
  const syntax::Attribute* source = nullptr;
  const syntax::Attribute* backtrace = nullptr;
  const syntax::Attribute* from = nullptr;
  std::optional<TransparentAttr> transparent;

  // The span that tuple members of this item or variant carry: the format
  // string's, else the `transparent` keyword's, else none.
  std::optional<Span> span() const;
};

// Reads the outer attributes of one item, variant or field. Attributes other
// than the four helpers are ignored.
Result<Attrs> get(const std::vector<syntax::Attribute>& attributes);

// Parses one `#[error(...)]` into `attrs.display` or `attrs.transparent`.
Status parse_error_attribute(Attrs& attrs, const syntax::Attribute& attribute);

// Copies the remaining tokens of `input`, rewriting `.field`, `.0` and `.0.1`
// where an expression begins into the local names `field`, `_0`, `_0.1`.
Result<TokenStream> parse_token_expr(syntax::ParseStream& input, bool expr_start);

}  // namespace quenix::attr
