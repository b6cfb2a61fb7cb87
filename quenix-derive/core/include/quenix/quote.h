// The token builder: generated code is written as a template in Rust syntax,
// like the quote! macro. `#name` is a hole, filled with the tokens given for
// the hole of that name, which keep their own spans; every other token of the
// template gets the span given for the template. `#[...]` is an ordinary
// attribute.
//
//   const Template kDisplayHeader("impl #generics ::core::fmt::Display for #ident {}");
//   quote(out, span, kDisplayHeader, {{"generics", impl_generics}, {"ident", ident}});
//
// A template whose holes take much is written hole by hole instead, the
// caller writing each hole's tokens straight into the output, in order:
//
//   Quote impl(out, span, kDisplayHeader);
//   impl.at("generics");
//   write_generics(out);
//   impl.at("ident");
//   out.token(ident);
//   impl.end();
//
// A path that begins `std::error` is written `::core::error` instead when
// the output asks for the core paths (wire::Output::core_error): the same
// items, named so that a `#![no_std]` crate reaches them. The templates name
// them as the default output does.
//
// A template is tokenized once, when the program starts (templates are
// constants with static storage), and only read after that. The tokenizer
// knows what templates use and nothing more: identifiers (raw ones too),
// lifetimes, punctuation, delimiters and holes; no literals or comments. A
// punct is Joint when a punct follows it right away, as the compiler reports
// it, except before a `#`, so that `<#ty>` cannot join the `<` to whatever
// the hole begins with. A template that does not tokenize is a bug: using it
// throws InternalError.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "quenix/base.h"
#include "quenix/token.h"
#include "quenix/wire.h"

namespace quenix {

struct TemplateToken {
  // StdOfError: the identifier `std` that begins a `std::error` path.
  enum class Kind : std::uint8_t { Ident, RawIdent, StdOfError, Punct, Open, Close, Hole };
  Kind kind = Kind::Punct;
  // Punct: the character. Open and Close: the delimiter's character.
  char ch = '\0';
  Spacing spacing = Spacing::Alone;
  // Identifiers: the text (without `r#`); Hole: the hole's name.
  TextView text;
  // Identifiers: wire::ident_hash of the text.
  std::uint64_t hash = 0;
};

class Template {
 public:
  explicit Template(TextView rust);
  Template(const Template&) = delete;
  Template& operator=(const Template&) = delete;
  ~Template();

  const TemplateToken* begin() const { return tokens_; }
  const TemplateToken* end() const { return tokens_ + size_; }
  // Null, or why the text is no template (for tests).
  const char* fault() const { return fault_; }

 private:
  TemplateToken* tokens_ = nullptr;
  std::uint32_t size_ = 0;
  const char* fault_ = nullptr;
};

// What fills a hole: generated tokens, one token (a group with its content),
// or the trees of a range. It refers to what it is given, which must outlive
// the call (as the temporaries of the call's argument list do).
class Hole {
 public:
  Hole(TextView name, const wire::Tokens& tokens)
      : name_(name), kind_(Kind::Encoded), encoded_(tokens.encoded()) {}
  Hole(TextView name, wire::Encoded trees) : name_(name), kind_(Kind::Encoded), encoded_(trees) {}
  Hole(TextView name, const Token& token) : name_(name), kind_(Kind::Token), token_(&token) {}
  Hole(TextView name, Range range) : name_(name), kind_(Kind::Range), range_(range) {}

  TextView name() const { return name_; }
  void fill(wire::Tokens& out) const;
  // Into a token buffer: a token only.
  void fill(TokenWriter& out) const;

 private:
  enum class Kind : std::uint8_t { Encoded, Token, Range };
  TextView name_;
  Kind kind_;
  wire::Encoded encoded_;
  const Token* token_ = nullptr;
  Range range_;
};

// Writes a template into `out` hole by hole (see above).
class Quote {
 public:
  Quote(wire::Tokens& out, Span span, const Template& tmpl);
  Quote(const Quote&) = delete;
  Quote& operator=(const Quote&) = delete;

  // Writes the template up to its next hole, which must be `name`.
  void at(TextView name);
  // Writes the rest; no hole may be left.
  void end();
  // Writes tokens up to the next hole or the end; the hole, or null.
  const TemplateToken* write_to_hole();

 private:
  wire::Tokens& out_;
  Span span_;
  const TemplateToken* next_;
  const TemplateToken* end_;
};

// Appends the template's tokens with the holes filled. A hole that is not
// given is a bug of this code, never of user input: InternalError.
void quote(wire::Tokens& out, Span span, const Template& tmpl,
           std::initializer_list<Hole> holes = {});
// The same into a token buffer, for tokens that the derive reads again or
// keeps in its model.
void quote(TokenWriter& out, Span span, const Template& tmpl,
           std::initializer_list<Hole> holes = {});

}  // namespace quenix
