/*
 * Turns Rust snippets into token streams, renders streams as text that tests can compare, and runs
 * a stream through the core. The printers and the comparison recurse into groups; each printer
 * appends to one string that its public wrapper creates empty. Span ids index the positions held
 * in a Lexed, so labels need the same Lexed the tokens came from. The derive path encodes the
 * input, calls the C ABI, copies the answer out and decodes it against that same encoded input.
 */
#include "testing/support.h"

#include <stdexcept>
#include <utility>

#include "quenix/lib.h"
#include "testing/codec.h"
#include "testing/print.h"

namespace quenix::test {
namespace {

// `glue` is local to each call, so a group's first token touches its opening delimiter, and a
// Joint punct at the end of a group does not remove the space after the closing one.
void summarize(const TokenStream& tokens, std::string& out) {
  bool glue = true;  // no space before the first token of a stream
  for (const TokenTree& tree : tokens) {
    if (!glue) out += ' ';
    glue = false;
    if (const Group* group = tree.group()) {
      // Indexed by the numeric value of Delimiter, as is kDelimiters in dump_stream: a change to
      // the order of that enum must be made in all three tables.
      static constexpr const char* kOpen[] = {"(", "{", "[", "«"};
      static constexpr const char* kClose[] = {")", "}", "]", "»"};
      auto d = static_cast<int>(group->delimiter());
      out += kOpen[d];
      summarize(group->stream(), out);
      out += kClose[d];
    } else if (const Ident* ident = tree.ident()) {
      out += ident->to_string();
    } else if (const Punct* punct = tree.punct()) {
      out += punct->as_char();
      // In `a::b` the first colon is Joint and sets glue, the second is Alone and leaves it clear,
      // which gives `a :: b`.
      glue = punct->is_joint();
    } else {
      out += source_text(*tree.literal());
    }
  }
}

void dump_stream(const TokenStream& tokens, std::string& out) {
  static constexpr const char* kDelimiters[] = {"paren", "brace", "bracket", "none"};
  for (const TokenTree& tree : tokens) {
    // The separator depends on what is already in `out`, which nested calls share: right after a
    // group's `[` or at the very start there is none.
    if (!out.empty() && out.back() != '[') out += ' ';
    if (const Group* g = tree.group()) {
      out += "group(";
      out += kDelimiters[static_cast<int>(g->delimiter())];
      out += "@" + std::to_string(g->span().id()) + "/" + std::to_string(g->span_open().id()) +
             "/" + std::to_string(g->span_close().id()) + ")[";
      dump_stream(g->stream(), out);
      out += "]";
      continue;
    }
    if (const Ident* i = tree.ident()) {
      out += "ident(" + i->to_string();
      if (i->input_index() != Ident::kNotInput) out += ",#" + std::to_string(i->input_index());
      out += ")";
    } else if (const Punct* p = tree.punct()) {
      out += "punct(";
      out += p->as_char();
      out += p->is_joint() ? ",joint)" : ")";
    } else {
      const Literal& l = *tree.literal();
      // A made string holds its bare value, so source_text has to write it as a literal; the other
      // two kinds already hold their printed form.
      switch (l.kind()) {
        case Literal::Kind::Source: out += "lit(" + std::string(l.text()); break;
        case Literal::Kind::String: out += "string(" + source_text(l); break;
        case Literal::Kind::Integer: out += "integer(" + std::string(l.text()); break;
      }
      if (l.input_index() != Literal::kNotInput) out += ",#" + std::to_string(l.input_index());
      out += ")";
    }
    out += "@" + std::to_string(tree.span().id());
  }
}

// Declared early because same_tree and same_stream call each other, once per level of nesting.
bool same_stream(const TokenStream& a, const TokenStream& b, bool loose_spacing);

// With `loose_spacing`, a punct's spacing counts only when another punct
// follows it: a Joint punct before an identifier reads as an Alone one.
bool same_tree(const TokenTree& a, const TokenTree& b, bool spacing_counts, bool loose_spacing) {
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
  // The loop indexes `b` by positions in `a`, so the sizes must match first.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Looking ahead in `a` alone is enough: if `b` has another kind of token at i + 1, the next
    // round returns false anyway. The last punct of a stream or group has no follower, so loose
    // comparison ignores its spacing.
    bool spacing_counts = !loose_spacing || (i + 1 < a.size() && a[i + 1].punct());
    if (!same_tree(a[i], b[i], spacing_counts, loose_spacing)) return false;
  }
  return true;
}

}  // namespace

Lexed lex_or_die(std::string_view source) {
  auto lexed = lex(source);
  if (!lexed) {
    throw std::runtime_error("test snippet does not lex: " + lexed.error().to_string() + "\n" +
                             std::string(source));
  }
  // The move is explicit because `*lexed` is not a plain local name and would otherwise be copied.
  return std::move(*lexed);
}

TokenStream tokens_or_die(std::string_view source) { return lex_or_die(source).stream; }

std::string span_label(const Lexed& lexed, Span span) {
  if (span.is_call_site()) return "call_site";
  // The range check must precede the lookup: with 8 positions, id 7 is the last that can be read
  // and id 8 prints as `?8`.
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

std::string dump(const TokenStream& tokens) {
  std::string out;
  dump_stream(tokens, out);
  return out;
}

std::vector<std::uint8_t> call_core(const std::uint8_t* data, std::size_t size,
                                    std::uint32_t options) {
  QuenixBuffer answer{};
  if (quenix_v2_derive_error(data, size, options, &answer) != 0) {
    throw std::runtime_error("the core could not answer (out of memory)");
  }
  // The copy must come before the free, since `answer.data` points into the core's memory.
  std::vector<std::uint8_t> bytes(answer.data, answer.data + answer.len);
  quenix_v2_free(answer);
  return bytes;
}

TokenStream derive(const TokenStream& input, std::uint32_t options) {
  // `encoded` has to live until decoding ends: its bytes go to the core, and decode_output needs
  // it again to read the answer.
  EncodedInput encoded = encode_input(input);
  std::vector<std::uint8_t> answer = call_core(encoded.bytes.data(), encoded.bytes.size(), options);
  auto output = decode_output(answer, encoded);
  if (!output) throw std::runtime_error("bad output: " + output.error());
  return std::move(*output);
}

}  // namespace quenix::test
