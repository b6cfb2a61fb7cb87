/*
 * Turns Rust snippets into tokens and tokens into forms that tests can compare: position labels,
 * one-line summaries, and equality with or without strict punct spacing. The lexing and decoding
 * helpers throw when the input is bad, while the item reader hands its first parse error back as a
 * Status. Summary and comparison both walk token trees recursively, descending into each group's
 * own stream. Derive output takes the wire route on its way back: it is finished into bytes,
 * decoded into a stream, and the bytes are freed.
 */
#include "support.h"

#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "quenix/lib.h"
#include "quenix/print.h"
#include "quenix/wire.h"

#include "quenix/syntax/buffer.h"
#include "quenix/syntax/lit.h"
#include "quenix/syntax/parse.h"
#include "quenix/syntax/tree.h"

namespace quenix::test {
namespace {

void summarize(const TokenStream& tokens, std::string& out) {
  bool glue = true;  // no space before the first token of a stream
  for (const TokenTree& tree : tokens) {
    if (!glue) out += ' ';
    glue = false;
    if (const Group* group = tree.group()) {
      static constexpr const char* kOpen[] = {"(", "{", "[", "«"};
      static constexpr const char* kClose[] = {")", "}", "]", "»"};
      // The delimiter's numeric value indexes both arrays, so their order must stay that of the
      // Delimiter enumerators, and a new enumerator needs an entry in each.
      auto d = static_cast<int>(group->delimiter());
      out += kOpen[d];
      // The nested call starts with its own `glue`, so the contents touch the opening bracket,
      // while the token after the group still gets its space.
      summarize(group->stream(), out);
      out += kClose[d];
    } else if (const Ident* ident = tree.ident()) {
      out += ident->to_string();
    } else if (const Punct* punct = tree.punct()) {
      out += punct->as_char();
      glue = punct->is_joint();
    } else {
      out += source_text(*tree.literal());
    }
  }
}

// Declared ahead because the two functions call each other: same_tree for a group's contents,
// same_stream for each tree.
bool same_stream(const TokenStream& a, const TokenStream& b, bool loose_spacing);

// With `loose_spacing`, a punct's spacing counts only when another punct
// follows it: a Joint punct before an identifier reads as an Alone one.
bool same_tree(const TokenTree& a, const TokenTree& b, bool spacing_counts, bool loose_spacing) {
  // The kind of `a` picks the branch, and `b` must then be of that kind too; a null from the
  // accessor of `b` makes the trees unequal.
  if (const Group* ga = a.group()) {
    const Group* gb = b.group();
    return gb && ga->delimiter() == gb->delimiter() &&
           same_stream(ga->stream(), gb->stream(), loose_spacing);
  }
  if (const Ident* ia = a.ident()) return b.ident() && *ia == *b.ident();
  if (const Punct* pa = a.punct()) {
    const Punct* pb = b.punct();
    return pb && pa->as_char() == pb->as_char() &&
           (!spacing_counts || pa->spacing() == pb->spacing());
  }
  // By their source text: a made literal equals the literal it prints as.
  return b.literal() && source_text(*a.literal()) == source_text(*b.literal());
}

bool same_stream(const TokenStream& a, const TokenStream& b, bool loose_spacing) {
  // Equal sizes are settled first, since the loop indexes `b` by positions of `a`.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // In loose mode the first colon of `::x` counts and the second does not, because an identifier
    // follows it. Looking at `a` alone is enough: if `b` has another kind of token next, the
    // following round fails anyway.
    bool spacing_counts = !loose_spacing || (i + 1 < a.size() && a[i + 1].punct());
    if (!same_tree(a[i], b[i], spacing_counts, loose_spacing)) return false;
  }
  return true;
}

constexpr std::string_view kCompileErrorPath = "::core::compile_error";
constexpr std::string_view kExpectedItem = "expected `impl` or `::core::compile_error!`";
constexpr syntax::TokenKind kImpl = syntax::TokenKind::keyword("impl");

// `::core::compile_error! { "…" }`.
Status read_compile_error(syntax::ParseStream& input) {
  auto path = syntax::parse_type_path(input);
  if (!path) return path.take_error();
  // Anything that starts with neither an attribute nor `impl` arrives here, so the message names
  // both kinds of item.
  if (to_text(path->tokens) != kCompileErrorPath) {
    return Error::spanned(path->tokens, kExpectedItem);
  }
  if (auto bang = input.parse_punct("!"); !bang) return bang.take_error();
  auto body = input.parse_group(Delimiter::Brace);
  if (!body) return body.take_error();
  if (auto message = syntax::parse_lit_str(body->content); !message) {
    return message.take_error();
  }
  return body->content.expect_empty();
}

// `impl<…> Path for Type where … { … }`, after its attributes.
Status read_impl(syntax::ParseStream& input) {
  if (auto word = input.parse_keyword("impl"); !word) return word.take_error();
  if (auto generics = syntax::parse_generics(input); !generics) {
    return generics.take_error();
  }
  if (auto trait = syntax::parse_type_path(input); !trait) return trait.take_error();
  if (auto word = input.parse_keyword("for"); !word) return word.take_error();
  if (auto self_type = syntax::parse_type(input); !self_type) {
    return self_type.take_error();
  }
  if (auto where = syntax::parse_where_clause(input); !where) return where.take_error();
  if (auto body = input.parse_group(Delimiter::Brace); !body) return body.take_error();
  return {};
}

}  // namespace

Lexed lex_or_die(std::string_view source) {
  auto lexed = lex(source);
  if (!lexed) {
    throw std::runtime_error("test snippet does not lex: " + lexed.error().to_string() + "\n" +
                             std::string(source));
  }
  return std::move(*lexed);
}

TokenStream tokens_or_die(std::string_view source) { return lex_or_die(source).stream; }

std::string span_label(const Lexed& lexed, Span span) {
  if (span.is_call_site()) return "call_site";
  // A span's id is an index into `positions`. The call site is handled before this, as it has no
  // entry there.
  if (span.id() >= lexed.positions.size()) return "?" + std::to_string(span.id());
  SourcePos pos = lexed.positions[span.id()];
  return std::to_string(pos.line) + ":" + std::to_string(pos.column);
}

std::string text_with_positions(const TokenStream& tokens, const Lexed& lexed) {
  return to_text_with_spans(tokens, [&lexed](Span span) { return span_label(lexed, span); });
}

std::string summary(const TokenStream& tokens) {
  std::string out;
  summarize(tokens, out);
  return out;
}

bool same_tokens(const TokenStream& a, const TokenStream& b) { return same_stream(a, b, false); }

bool equivalent_tokens(const TokenStream& a, const TokenStream& b) {
  return same_stream(a, b, true);
}

TokenStream to_stream(const wire::Tokens& tokens) {
  wire::MallocBytes bytes = wire::finish(tokens);
  auto stream = wire::decode(bytes.data, bytes.size);
  // The bytes belong to this function. Freeing them before the check covers the throwing path too,
  // and requires that the decoded result keeps no pointer into them.
  std::free(bytes.data);
  if (!stream)
    throw std::logic_error("generated tokens do not decode: " + stream.error().message());
  return std::move(*stream);
}

TokenStream derive(const TokenStream& input) { return to_stream(derive_error(input)); }

Status read_item_skeletons(const TokenStream& tokens) {
  syntax::TokenBuffer buffer(tokens);
  // The stream reads from `buffer`, which therefore has to stay alive for the whole loop.
  syntax::ParseStream input(buffer.begin(), Span::call_site());
  while (!input.is_empty()) {
    // Once attributes were read, the item goes to read_impl even if no `impl` follows, and fails
    // there on the missing keyword. An empty stream never enters the loop and succeeds.
    auto attributes = syntax::parse_outer_attributes(input);
    if (!attributes) return attributes.take_error();
    // Only an impl block carries attributes.
    Status item =
        !attributes->empty() || input.peek(kImpl) ? read_impl(input) : read_compile_error(input);
    if (!item) return item;
  }
  return {};
}

TokenStream quote(Span span, std::string_view rust, std::initializer_list<Hole> holes) {
  // Tokenizing runs twice over the same text: without a destination it yields the count that sizes
  // the vector, then it fills the vector.
  std::vector<TemplateToken> tokens(quote_detail::tokenize(rust, nullptr, false));
  quote_detail::tokenize(rust, tokens.data(), true);
  return quenix::quote_stream(span, TemplateView{tokens.data(), tokens.size(), 0, 0}, holes);
}

}  // namespace quenix::test
