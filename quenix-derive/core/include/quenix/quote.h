// The token builder: generated code is written as a template in Rust syntax,
// like the quote! macro. `#name` is a hole, filled with the tokens of the hole
// of that name, which keep their own spans; every other token of the template
// gets the span given for the template. `#[...]` is an ordinary attribute.
//
//   quote(span, "impl #generics ::core::fmt::Display for #ident {}",
//         {{"generics", impl_generics}, {"ident", ident}});
#pragma once

#include <initializer_list>
#include <string_view>

#include "quenix/token.h"

namespace quenix {

struct Hole {
  Hole(std::string_view hole, TokenStream content) : name(hole), tokens(std::move(content)) {}
  Hole(std::string_view hole, TokenTree tree) : name(hole), tokens{std::move(tree)} {}
  Hole(std::string_view hole, const Ident& ident) : Hole(hole, TokenTree(ident)) {}
  Hole(std::string_view hole, const Literal& lit) : Hole(hole, TokenTree(lit)) {}
  Hole(std::string_view hole, const Group& group) : Hole(hole, TokenTree(group)) {}

  std::string_view name;
  TokenStream tokens;
};

// Throws std::logic_error for a template that does not lex or names a hole
// that is not given: both are bugs in this code, never in user input.
TokenStream quote(Span span, std::string_view rust, std::initializer_list<Hole> holes = {});

// Appends the template's tokens to `out`.
void quote_into(TokenStream& out, Span span, std::string_view rust,
                std::initializer_list<Hole> holes = {});

}  // namespace quenix
