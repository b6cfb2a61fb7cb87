// The token builder: generated code is written as a template in Rust syntax,
// like the quote! macro. `#name` is a hole, filled with the tokens of the hole
// of that name, which keep their own spans; every other token of the template
// gets the span given for the template. `#[...]` is an ordinary attribute.
//
//   QUENIX_TEMPLATE(kDisplayHeader, "impl #generics ::core::fmt::Display for #ident {}");
//   quote(span, kDisplayHeader, {{"generics", impl_generics}, {"ident", ident}});
//
// Templates are tokenized by the C++ compiler: QUENIX_TEMPLATE defines a
// constexpr table of tokens, and a template that does not tokenize (an
// unknown character, an unbalanced delimiter) is a compile error. The
// tokenizer knows what our templates use and nothing more: identifiers (raw
// ones too), lifetimes, punctuation, delimiters and holes; no literals or
// comments. A punct is Joint when a punct follows it right away, as the
// compiler reports it, except before a `#`, so that `<#ty>` cannot join the
// `<` to whatever the hole begins with.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "quenix/chars.h"
#include "quenix/token_tree.h"
#include "quenix/wire.h"

namespace quenix {

struct TemplateToken {
  enum class Kind : std::uint8_t { Ident, RawIdent, Punct, Open, Close, Hole };
  Kind kind = Kind::Punct;
  // Punct: the character. Open and Close: the delimiter's character.
  char ch = '\0';
  Spacing spacing = Spacing::Alone;
  // Ident and RawIdent: the text (without `r#`); Hole: the hole's name.
  std::string_view text;
  // Open: how many tokens its content has, not counting what holes add
  // (nested groups count as one), and the place of its Close.
  std::uint16_t children = 0;
  std::uint16_t close = 0;
  // Hole: whether no later token of the template names the same hole.
  bool last_use = false;
};

namespace quote_detail {

constexpr char closing(char open) { return open == '(' ? ')' : open == '[' ? ']' : '}'; }

// Tokenizes `rust`, into `out` when `write` is set, and returns the number
// of tokens. Throws std::logic_error for what is no template; in a constant
// expression that makes the template a compile error. (`write` rather than a
// test of `out` against null: GCC's sanitizers refuse that comparison in a
// constant expression.)
constexpr std::size_t tokenize(std::string_view rust, TemplateToken* out, bool write) {
  std::size_t count = 0;
  // The delimiters still open, innermost last, and the places of their Open.
  char open[16] = {};
  std::size_t open_at[16] = {};
  std::size_t depth = 0;
  auto emit = [&](TemplateToken token) {
    if (write) {
      // A direct child of the innermost open group, unless it closes it.
      if (token.kind != TemplateToken::Kind::Close && token.kind != TemplateToken::Kind::Hole) {
        if (depth > 0) ++out[open_at[depth - 1]].children;
      }
      out[count] = token;
    }
    ++count;
  };
  std::size_t i = 0;
  auto word = [&](std::size_t from) {
    std::size_t end = from;
    while (end < rust.size() && chars::is_ascii_ident_continue(rust[end])) ++end;
    return rust.substr(from, end - from);
  };
  while (i < rust.size()) {
    char c = rust[i];
    if (chars::is_whitespace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (c == 'r' && i + 2 < rust.size() && rust[i + 1] == '#' &&
               chars::is_ascii_ident_start(rust[i + 2])) {
      std::string_view text = word(i + 2);
      emit({TemplateToken::Kind::RawIdent, '\0', Spacing::Alone, text});
      i += 2 + text.size();
    } else if (chars::is_ascii_ident_start(c)) {
      std::string_view text = word(i);
      emit({TemplateToken::Kind::Ident, '\0', Spacing::Alone, text});
      i += text.size();
    } else if (c == '\'' && i + 1 < rust.size() && chars::is_ascii_ident_start(rust[i + 1])) {
      std::string_view text = word(i + 1);
      emit({TemplateToken::Kind::Punct, '\'', Spacing::Joint, {}});
      emit({TemplateToken::Kind::Ident, '\0', Spacing::Alone, text});
      i += 1 + text.size();
    } else if (c == '#' && i + 1 < rust.size() && chars::is_ascii_ident_start(rust[i + 1])) {
      std::string_view name = word(i + 1);
      emit({TemplateToken::Kind::Hole, '\0', Spacing::Alone, name});
      i += 1 + name.size();
    } else if (c == '/' && i + 1 < rust.size() && (rust[i + 1] == '/' || rust[i + 1] == '*')) {
      throw std::logic_error("a token template holds no comments");
    } else if (chars::is_punct_char(c)) {
      char next = i + 1 < rust.size() ? rust[i + 1] : '\0';
      bool joint = chars::is_punct_char(next) && next != '#';
      emit({TemplateToken::Kind::Punct, c, joint ? Spacing::Joint : Spacing::Alone, {}});
      ++i;
    } else if (c == '(' || c == '[' || c == '{') {
      if (depth == sizeof open) throw std::logic_error("token template nests too deeply");
      emit({TemplateToken::Kind::Open, c, Spacing::Alone, {}});
      open_at[depth] = count - 1;
      open[depth++] = c;
      ++i;
    } else if (c == ')' || c == ']' || c == '}') {
      if (depth == 0 || closing(open[depth - 1]) != c) {
        throw std::logic_error("unbalanced delimiter in a token template");
      }
      --depth;
      if (write) out[open_at[depth]].close = static_cast<std::uint16_t>(count);
      emit({TemplateToken::Kind::Close, open[depth], Spacing::Alone, {}});
      ++i;
    } else {
      throw std::logic_error("a token template holds only words, punctuation and groups");
    }
  }
  if (depth != 0) throw std::logic_error("unclosed delimiter in a token template");
  if (count > UINT16_MAX) throw std::logic_error("token template too long");
  if (write) {
    for (std::size_t a = 0; a < count; ++a) {
      if (out[a].kind != TemplateToken::Kind::Hole) continue;
      out[a].last_use = true;
      for (std::size_t b = a + 1; b < count; ++b) {
        if (out[b].kind == TemplateToken::Kind::Hole && out[b].text == out[a].text) {
          out[a].last_use = false;
        }
      }
    }
  }
  return count;
}

// The bytes a template's own tokens take in the wire encoding (the records
// of wire::Tokens: a group 14 and its end 1, a punct 7, an identifier 10
// and its text).
constexpr std::size_t encoded_size(const TemplateToken* tokens, std::size_t size) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < size; ++i) {
    switch (tokens[i].kind) {
      case TemplateToken::Kind::Ident:
      case TemplateToken::Kind::RawIdent: n += wire::kMadeIdentHead + tokens[i].text.size(); break;
      case TemplateToken::Kind::Punct: n += wire::kPunctRecordSize; break;
      case TemplateToken::Kind::Open: n += wire::kGroupRecordSize; break;
      case TemplateToken::Kind::Close: n += wire::kEndRecordSize; break;
      case TemplateToken::Kind::Hole: break;
    }
  }
  return n;
}

// The number of tokens at the top level of a template, not counting holes.
constexpr std::size_t top_level_children(const TemplateToken* tokens, std::size_t size) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < size; ++i) {
    if (tokens[i].kind == TemplateToken::Kind::Open) {
      ++n;
      i = tokens[i].close;
    } else if (tokens[i].kind != TemplateToken::Kind::Hole) {
      ++n;
    }
  }
  return n;
}

}  // namespace quote_detail

// A tokenized template of any size.
struct TemplateView {
  const TemplateToken* tokens;
  std::size_t size;
  // How many tokens its top level has, not counting what holes add.
  std::size_t children;
  // The bytes its own tokens take in the wire encoding.
  std::size_t encoded_size;
};

template <std::size_t N>
class Template {
 public:
  constexpr explicit Template(std::string_view rust) {
    quote_detail::tokenize(rust, tokens_.data(), true);
    children_ = quote_detail::top_level_children(tokens_.data(), N);
    encoded_size_ = quote_detail::encoded_size(tokens_.data(), N);
  }
  constexpr operator TemplateView() const { return {tokens_.data(), N, children_, encoded_size_}; }

 private:
  std::array<TemplateToken, N> tokens_{};
  std::size_t children_ = 0;
  std::size_t encoded_size_ = 0;
};

// Defines `name`, the template `rust` tokenized at compile time.
#define QUENIX_TEMPLATE(name, rust) \
  constexpr ::quenix::Template<::quenix::quote_detail::tokenize(rust, nullptr, false)> name(rust)

// What fills a hole: generated tokens, a token stream, or one tree. What is
// given as an lvalue is referred to (it must outlive the call, as the
// temporaries of a call's argument list do); what is given as an rvalue is
// held, and its trees move into the output at the hole's last use instead of
// being copied.
class Hole {
 public:
  Hole(std::string_view name, const wire::Tokens& tokens)
      : name_(name), kind_(Kind::BorrowedTokens), tokens_ref_(&tokens) {}
  Hole(std::string_view name, wire::Tokens&& tokens)
      : name_(name), kind_(Kind::OwnedTokens), tokens_(std::move(tokens)) {}
  Hole(std::string_view name, const TokenStream& stream)
      : name_(name), kind_(Kind::BorrowedStream), stream_ref_(&stream) {}
  Hole(std::string_view name, TokenStream&& stream)
      : name_(name), kind_(Kind::OwnedStream), stream_(std::move(stream)) {}
  Hole(std::string_view name, TokenTree tree)
      : name_(name), kind_(Kind::Tree), tree_(std::move(tree)) {}
  Hole(std::string_view name, const Ident& ident) : Hole(name, TokenTree(ident)) {}
  Hole(std::string_view name, const Literal& literal) : Hole(name, TokenTree(literal)) {}
  Hole(std::string_view name, const Group& group) : Hole(name, TokenTree(group)) {}

  std::string_view name() const { return name_; }
  // The trees it adds to a stream (generated tokens cannot go into one).
  std::size_t size() const;
  // About the bytes it adds to generated tokens.
  std::size_t encoded_size() const;
  // Appends the hole's tokens; at the last use, by moving what it holds.
  void fill(wire::Tokens& out, bool last_use) const;
  void fill(TokenStream& out, bool last_use) const;

 private:
  enum class Kind : std::uint8_t { BorrowedTokens, OwnedTokens, BorrowedStream, OwnedStream, Tree };
  std::string_view name_;
  Kind kind_;
  const wire::Tokens* tokens_ref_ = nullptr;
  const TokenStream* stream_ref_ = nullptr;
  // Given up at the last use, which is why they may change in a const hole
  // (holes are reached through an initializer_list, which is const).
  mutable wire::Tokens tokens_;
  mutable TokenStream stream_;
  mutable std::optional<TokenTree> tree_;
};

// Generated code: the template's tokens with the holes filled. Throws
// std::logic_error for a hole that is not given: a bug in this code, never in
// user input.
wire::Tokens quote(Span span, TemplateView tmpl, std::initializer_list<Hole> holes = {});
void quote_into(wire::Tokens& out, Span span, TemplateView tmpl,
                std::initializer_list<Hole> holes = {});

// The same as a token stream, for tokens that the derive reads again or
// keeps in its model (bounds, display arguments). Holes may not hold
// generated tokens here.
TokenStream quote_stream(Span span, TemplateView tmpl, std::initializer_list<Hole> holes = {});
void quote_into(TokenStream& out, Span span, TemplateView tmpl,
                std::initializer_list<Hole> holes = {});

}  // namespace quenix
