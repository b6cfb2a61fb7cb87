#include "checks.h"

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "quenix/lex.h"
#include "quenix/print.h"
#include "quenix/wire.h"
#include "support.h"

namespace quenix::fuzz {
namespace {

// The characters that the compiler accepts as a `Punct`.
constexpr std::string_view kPunctChars = "=<>!~+-*/%^&|@.,;:#$?'";

// Numbers the literals depth-first in source order, as the bridge does when
// it records them.
TokenStream number_literals(const TokenStream& tokens, std::uint32_t& next) {
  TokenStream out;
  out.reserve(tokens.size());
  for (const TokenTree& tree : tokens) {
    if (const Group* group = tree.group()) {
      out.push(Group(group->delimiter(), number_literals(group->stream(), next), group->span(),
                     group->span_open(), group->span_close()));
    } else if (const Literal* literal = tree.literal()) {
      out.push(Literal(Text(literal->text()), literal->span(), next++));
    } else {
      out.push(tree);
    }
  }
  return out;
}

// What an output may refer to: the input's spans, literals and identifiers.
struct InputFacts {
  std::set<std::uint32_t> spans{0};
  // (input index, text); arbitrary bytes may give one index several texts.
  std::set<std::pair<std::uint32_t, std::string>> literals;
  std::set<std::string> idents;  // as written

  void collect(const TokenStream& tokens) {
    for (const TokenTree& tree : tokens) {
      if (const Group* group = tree.group()) {
        spans.insert({group->span().id(), group->span_open().id(), group->span_close().id()});
        collect(group->stream());
        continue;
      }
      spans.insert(tree.span().id());
      if (const Ident* ident = tree.ident()) idents.insert(ident->to_string());
      // A source literal of arbitrary bytes may also carry no index (which
      // the bridge refuses on the way back): the output may copy it as is.
      if (const Literal* literal = tree.literal()) {
        if (literal->kind() == Literal::Kind::Source) {
          literals.emplace(literal->input_index(), literal->text());
        }
      }
    }
  }
};

// What `Ident::new` accepts among ASCII texts.
bool is_ascii_ident(std::string_view text) {
  if (text.empty()) return false;
  auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
  if (!alpha(text.front())) return false;
  for (char c : text) {
    if (!alpha(c) && !(c >= '0' && c <= '9')) return false;
  }
  return true;
}

bool can_be_raw(std::string_view text) {
  return text != "_" && text != "self" && text != "super" && text != "crate" && text != "Self";
}

void require_span(const InputFacts& facts, Span span, const TokenTree& tree) {
  require(facts.spans.count(span.id()) == 1, "output span id taken from the input",
          std::to_string(span.id()) + " on " + to_text(tree));
}

void require_references(const InputFacts& facts, const TokenStream& output) {
  for (const TokenTree& tree : output) {
    if (const Group* group = tree.group()) {
      require_span(facts, group->span(), tree);
      require_span(facts, group->span_open(), tree);
      require_span(facts, group->span_close(), tree);
      require_references(facts, group->stream());
      continue;
    }
    require_span(facts, tree.span(), tree);
    const Literal* literal = tree.literal();
    if (literal && literal->kind() == Literal::Kind::Source) {
      std::pair<std::uint32_t, std::string> reference{literal->input_index(), literal->text()};
      require(facts.literals.count(reference) == 1,
              "an output literal as written is that input literal", reference.second);
    }
  }
}

void require_valid_tokens(const InputFacts& facts, const TokenStream& output) {
  for (const TokenTree& tree : output) {
    if (const Group* group = tree.group()) {
      require_valid_tokens(facts, group->stream());
    } else if (const Ident* ident = tree.ident()) {
      std::string written = ident->to_string();
      bool made_ok =
          is_ascii_ident(ident->text()) && (!ident->is_raw() || can_be_raw(ident->text()));
      require(made_ok || facts.idents.count(written) == 1, "output identifier is valid", written);
    } else if (const Punct* punct = tree.punct()) {
      char ch = punct->as_char();
      require(ch != '\0' && kPunctChars.find(ch) != std::string_view::npos,
              "output punctuation is valid", std::string(1, ch));
    } else if (const Literal* literal = tree.literal()) {
      if (literal->kind() != Literal::Kind::Integer) continue;
      std::string_view digits = literal->text();
      bool decimal = !digits.empty() && digits.size() <= 10 &&
                     digits.find_first_not_of("0123456789") == digits.npos;
      require(decimal, "a made integer is decimal digits", digits);
    }
  }
}

}  // namespace

void require(bool ok, std::string_view what, std::string_view detail) {
  if (ok) return;
  std::fprintf(stderr, "invariant violated: %.*s\n", static_cast<int>(what.size()), what.data());
  if (!detail.empty()) {
    std::fprintf(stderr, "  %.*s\n", static_cast<int>(detail.size()), detail.data());
  }
  std::abort();
}

std::optional<TokenStream> compiler_input(std::string_view source) {
  auto lexed = lex(source);
  if (!lexed) return std::nullopt;
  std::vector<std::uint8_t> bytes = wire::encode(lexed->stream);
  auto bounded = wire::decode(bytes.data(), bytes.size());
  if (!bounded) return std::nullopt;
  std::uint32_t next = 0;
  return number_literals(*bounded, next);
}

void require_input_references(const TokenStream& input, const TokenStream& output) {
  InputFacts facts;
  facts.collect(input);
  require_references(facts, output);
}

void require_acceptable_output(const TokenStream& input, const TokenStream& output) {
  InputFacts facts;
  facts.collect(input);
  require_references(facts, output);
  require_valid_tokens(facts, output);
}

void require_relexes(const TokenStream& tokens, std::string_view what) {
  std::string text = to_text(tokens);
  auto relexed = lex(text);
  require(relexed.ok(), what,
          "does not lex: " + (relexed ? "" : relexed.error().to_string()) + "\n" + text);
  require(test::equivalent_tokens(tokens, relexed->stream), what,
          "lexes to other tokens:\n" + text + "\n" + to_text(relexed->stream));
}

void require_wire_round_trip(const TokenStream& tokens) {
  std::vector<std::uint8_t> bytes = wire::encode(tokens);
  auto decoded = wire::decode(bytes.data(), bytes.size());
  require(decoded.ok(), "an encoded stream decodes", decoded ? "" : decoded.error().message());
  require(wire::encode(*decoded) == bytes, "the wire codec keeps every token and span");
}

}  // namespace quenix::fuzz
