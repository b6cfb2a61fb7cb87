/*
 * Moves tokens between the forms the tests compare: source text, encoded input, the core's token
 * buffer, its output bytes, and the test model's TokenStream. A Source lexes, encodes and decodes
 * on construction, and its encoded span table then turns the core's span ids back into source
 * positions. Core output comes back in two ways: OutputReader walks the bytes itself and keeps raw
 * ids, while Source::output goes through the bridge's decoder and gets source spans. The item
 * reader at the end feeds such output in again as input to the syntax parsers. Parsers report
 * failure by returning false and leaving the reason in the call's error.
 */
#include "tests/core_support.h"

#include <cstdlib>
#include <stdexcept>
#include <utility>

#include "quenix/syntax/lit.h"
#include "quenix/syntax/parse.h"
#include "testing/print.h"
#include "testing/support.h"
#include "testing/view.h"

namespace quenix::test {
namespace {

// Without a table the span passes through as the core's own id. With one, the id is an index into
// it, and an id outside the table throws instead of reading past the end.
Span mapped(Span span, const std::vector<Span>* table) {
  if (table == nullptr) return span;
  if (span.id() >= table->size()) throw std::logic_error("span id out of the input's table");
  return (*table)[span.id()];
}

// Converts one token that stands for itself. Group and End have no tree of their own, so they fall
// through to the throw and callers must handle them first.
TokenTree leaf(const Token& token, const std::vector<Span>* table) {
  Span span = mapped(token.span, table);
  switch (token.kind) {
    case TokenKind::Ident:
      return Ident(Text(std_view(token.text_view())), span, token.is_raw(), token.input_index());
    case TokenKind::Punct: return Punct(token.ch, token.spacing(), span);
    case TokenKind::Literal:
      switch (token.literal_kind()) {
        case LiteralKind::Source:
          return Literal(Text(std_view(token.text_view())), span, token.input_index());
        case LiteralKind::String: return Literal::string(Text(std_view(token.text_view())), span);
        case LiteralKind::Integer: return Literal::unsuffixed(token.integer_value(), span);
      }
      break;
    case TokenKind::Group:
    case TokenKind::End: break;
  }
  throw std::logic_error("not a leaf token");
}

// Reads the bytes of wire::finish, keeping every record's details.
class OutputReader {
 public:
  OutputReader(const std::uint8_t* data, std::size_t size) : p_(data), end_(data + size) {}

  // Reads the header, then the table of made identifiers, then tagged records until an end tag is
  // met with no group open. Nesting is kept on an explicit stack instead of by recursion.
  TokenStream run() {
    for (char ch : {'Q', 'N', 'X', static_cast<char>(wire::kVersion)}) {
      if (u8() != static_cast<std::uint8_t>(ch)) throw std::logic_error("bad output header");
    }
    // The count is read once, in the loop's initialiser. The call-site span is only a placeholder:
    // each record that uses an entry sets its own span.
    for (std::uint32_t n = u32(); n > 0; --n) {
      bool raw = u8() == 1;
      table_.emplace_back(Text(text()), Span::call_site(), raw);
    }
    // Each open group is a pair: the content gathered so far, and an empty Group that only carries
    // the delimiter and the three spans until the end tag.
    std::vector<std::pair<TokenStream, Group>> stack;
    TokenStream top;
    while (true) {
      // Looked up anew for every record, because pushing to or popping from the stack can
      // invalidate a reference into it.
      TokenStream& current = stack.empty() ? top : stack.back().first;
      std::uint8_t tag = u8();
      // The end tag has no span after it, so it must be handled before the span read that the leaf
      // records share.
      if (tag == wire::kEndTag) {
        if (stack.empty()) break;
        // The entry is moved out before the pop destroys it. The finished group then goes to what
        // is now the innermost open group, or to the top level.
        auto [content, shape] = std::move(stack.back());
        stack.pop_back();
        (stack.empty() ? top : stack.back().first)
            .push(Group(shape.delimiter(), std::move(content), shape.span(), shape.span_open(),
                        shape.span_close()));
        continue;
      }
      if (tag == wire::kGroupTag) {
        auto delimiter = static_cast<Delimiter>(u8());
        // Separate declarators are evaluated in the order written, so the ids are read as whole,
        // open, close. As arguments of a single call their order would be unspecified.
        Span whole(u32()), open(u32()), close(u32());
        stack.emplace_back(TokenStream(), Group(delimiter, TokenStream(), whole, open, close));
        continue;
      }
      Span span(u32());
      switch (tag) {
        case wire::kIdentTag: {
          std::uint32_t index = u32();
          if (index >= table_.size()) throw std::logic_error("no such made identifier");
          // Copied, not moved, since several records may name the same table entry with different
          // spans.
          Ident ident = table_[index];
          ident.set_span(span);
          current.push(std::move(ident));
          break;
        }
        case wire::kInputIdentTag: {
          std::uint32_t index = u32();
          bool raw = u8() == 1;
          current.push(Ident(Text(text()), span, raw, index));
          break;
        }
        case wire::kPunctTag: {
          // Read in its own statement so that the character byte is consumed before the spacing
          // byte.
          char ch = static_cast<char>(u8());
          current.push(Punct(ch, u8() == 1 ? Spacing::Joint : Spacing::Alone, span));
          break;
        }
        case wire::kSourceLiteralTag: {
          std::uint32_t index = u32();
          current.push(Literal(Text(text()), span, index));
          break;
        }
        case wire::kStringLiteralTag: current.push(Literal::string(Text(text()), span)); break;
        case wire::kIntegerLiteralTag: current.push(Literal::unsuffixed(u32(), span)); break;
        default: throw std::logic_error("bad output tag " + std::to_string(tag));
      }
    }
    if (p_ != end_) throw std::logic_error("trailing output bytes");
    return top;
  }

 private:
  std::uint8_t u8() {
    if (p_ == end_) throw std::logic_error("truncated output");
    return *p_++;
  }
  // Puts four bytes together with the lowest first: 01 02 00 00 gives 0x0201, which is 513.
  std::uint32_t u32() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= std::uint32_t{u8()} << (8 * i);
    return v;
  }
  std::string_view text() {
    std::uint32_t n = u32();
    // Compares the length with the bytes that remain instead of advancing first, so a huge length
    // cannot carry the pointer past the end.
    if (static_cast<std::size_t>(end_ - p_) < n) throw std::logic_error("truncated output");
    std::string_view s(reinterpret_cast<const char*>(p_), n);
    p_ += n;
    return s;
  }

  const std::uint8_t* p_;
  const std::uint8_t* end_;
  std::vector<Ident> table_;
};

// Frees what wire::finish made.
struct Finished {
  explicit Finished(const wire::Tokens& tokens) : bytes(wire::finish(tokens)) {}
  // Also runs when reading the bytes throws. Copying is deleted because two owners would free the
  // same memory twice.
  ~Finished() { std::free(bytes.data); }
  Finished(const Finished&) = delete;
  Finished& operator=(const Finished&) = delete;
  wire::MallocBytes bytes;
};

}  // namespace

// Only an `__none` directly followed by a parenthesis group is a marker; anywhere else it stays an
// ordinary identifier. Recursing into every group also converts nested markers.
TokenStream invisible(const TokenStream& tokens) {
  TokenStream out;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const Group* next = i + 1 < tokens.size() ? tokens[i + 1].group() : nullptr;
    if (tokens[i].is_ident("__none") && next && next->delimiter() == Delimiter::Parenthesis) {
      out.push(Group(Delimiter::None, invisible(next->stream()), next->span(), next->span_open(),
                     next->span_close()));
      // Skips the parenthesis group, which was consumed together with its marker.
      ++i;
    } else if (const Group* group = tokens[i].group()) {
      out.push(Group(group->delimiter(), invisible(group->stream()), group->span(),
                     group->span_open(), group->span_close()));
    } else {
      out.push(tokens[i]);
    }
  }
  return out;
}

TokenStream visible(const TokenStream& tokens) {
  TokenStream out;
  for (const TokenTree& tree : tokens) {
    const Group* group = tree.group();
    if (group == nullptr) {
      out.push(tree);
      continue;
    }
    Delimiter delimiter = group->delimiter();
    if (delimiter == Delimiter::None) {
      // The marker sits at the call site, so printed positions show none for it, while the
      // parentheses keep the group's own spans.
      out.push(Ident("__none", Span::call_site()));
      delimiter = Delimiter::Parenthesis;
    }
    out.push(Group(delimiter, visible(group->stream()), group->span(), group->span_open(),
                   group->span_close()));
  }
  return out;
}

// The buffer is flat: a group's content lies between its Group token and the End token that
// group_end gives. For `a (b c)` cut before the closing token, the group's token is dropped and
// the result is `a b c`.
TokenStream to_stream(Range range, const std::vector<Span>* table) {
  TokenStream out;
  for (const Token* p = range.first; p < range.end; ++p) {
    switch (p->kind) {
      case TokenKind::Group: {
        const Token* end = p->group_end();
        if (end >= range.end) break;  // the range ends inside the group: its tokens count
        out.push(Group(p->delimiter(), to_stream(Range{p + 1, end}, table), mapped(p->span, table),
                       mapped(p->open_span(), table), mapped(end->span, table)));
        // Jumps to the closing token, and the loop's increment then steps past it, so the content
        // is not emitted a second time.
        p = end;
        break;
      }
      case TokenKind::End: break;  // the range began inside the group this ends
      default: out.push(leaf(*p, table)); break;
    }
  }
  return out;
}

TokenStream to_stream(TokenBuffer buffer, const std::vector<Span>* table) {
  // Leaves out the buffer's last token, so the buffer must hold at least one.
  return to_stream(Range{buffer.tokens, buffer.tokens + buffer.size - 1}, table);
}

TokenStream read_output(const wire::Tokens& tokens) {
  Finished finished(tokens);
  return read_output(finished.bytes.data, finished.bytes.size);
}

TokenStream read_output(const std::uint8_t* data, std::size_t size) {
  return OutputReader(data, size).run();
}

// Members initialise in the order the class declares them, so `lexed` is ready when `encoded` is
// made from it. The tree starts over an empty buffer until decode fills it in.
Source::Source(std::string_view rust)
    : lexed(lex_or_die(rust)),
      encoded(encode_input(invisible(lexed.stream))),
      tree(call, TokenBuffer{}) {
  decode();
}

// Takes the tokens as they are, without turning `__none(…)` into invisible groups; `positions`
// serves only to label spans.
Source::Source(const TokenStream& tokens, Lexed positions)
    : lexed(std::move(positions)), encoded(encode_input(tokens)), tree(call, TokenBuffer{}) {
  decode();
}

void Source::decode() {
  decoded_ = wire::decode_input(call, encoded.bytes.data(), encoded.bytes.size(), &buffer);
  // On refusal the tree keeps its empty buffer, so check decoded() before parsing.
  if (decoded_) tree.buffer = buffer;
}

std::string Source::label(Span span) const {
  // An id outside the table is shown as `?` and the number, such as `?99`, so that a failing test
  // can still print its message.
  if (span.id() >= encoded.spans.size()) return "?" + std::to_string(span.id());
  return span_label(lexed, encoded.spans[span.id()]);
}

std::string Source::error() const {
  std::string out = std_string(call.error.message) + " @ " + label(call.error.start);
  if (call.error.end != call.error.start) out += ".." + label(call.error.end);
  return out;
}

std::string Source::error_range() const {
  // Both ends are printed even when equal, as in `m @ 1:2-1:2`, where error() would give `m @
  // 1:2`.
  return std_string(call.error.message) + " @ " + label(call.error.start) + "-" +
         label(call.error.end);
}

std::string Source::summary(Range range) const { return test::summary(stream(range)); }

std::string Source::positions(Range range) const { return positions(stream(range)); }

std::string Source::positions(const TokenStream& tokens) const {
  return text_with_positions(tokens, lexed);
}

TokenStream Source::output(const wire::Tokens& out) const {
  Finished finished(out);
  auto tokens = decode_output(finished.bytes.data, finished.bytes.size, encoded);
  if (!tokens) throw std::logic_error("the bridge refuses the output: " + tokens.error());
  return std::move(*tokens);
}

// ---------------------------------------------------------------------------
// The items of a derive's output.

namespace {

constexpr std::string_view kCompileErrorPath = "::core::compile_error";
constexpr TextView kExpectedItem = "expected `impl` or `::core::compile_error!`";
constexpr syntax::Peek kImpl = syntax::Peek::keyword("impl");

// `::core::compile_error! { "…" }`.
bool read_compile_error(const Source& source, syntax::ParseStream& input) {
  syntax::Cursor start = input.cursor();
  if (!syntax::parse_type_path(input)) return false;
  Range path = input.since(start);
  // Any path parses as a type path, so the name is checked by its printed text. A mismatch such as
  // `::std::compile_error` is reported over the whole path.
  if (to_text(source.stream(path)) != kCompileErrorPath) {
    return input.call().fail_over(path, kExpectedItem);
  }
  syntax::Delimited body;
  const Token* message;
  TextView value;
  // The chain stops at the first parser that fails, so the error is about that token. The final
  // check refuses anything after the message, such as a second string.
  return input.parse_punct("!") && input.parse_group(Delimiter::Brace, &body) &&
         syntax::parse_lit_str(body.content, &message, &value) && body.content.expect_empty();
}

// `impl<…> Path for Type where … { … }`, after its attributes.
bool read_impl(syntax::ParseStream& input) {
  syntax::Generics generics;
  syntax::WhereClause where_clause;
  syntax::Delimited body;
  // The parsers run in the order of the syntax and each moves the input on; what they fill in is
  // discarded, as only success matters here.
  return input.parse_keyword("impl") && syntax::parse_generics(input, &generics) &&
         syntax::parse_type_path(input) && input.parse_keyword("for") &&
         syntax::parse_type(input) && syntax::parse_where_clause(input, &where_clause) &&
         input.parse_group(Delimiter::Brace, &body);
}

bool read_items(Source& source) {
  if (!source.decoded()) return false;
  syntax::ParseStream input = source.tree.stream();
  while (!input.is_empty()) {
    syntax::AttributeList attributes;
    // Once attributes are read, the item must be an impl: `#[a] ::core::compile_error!` fails with
    // "expected `impl`" at the path. Empty input skips the loop and is accepted.
    if (!syntax::parse_outer_attributes(input, &attributes)) return false;
    // Only an impl block carries attributes.
    bool ok = attributes.count != 0 || input.peek(kImpl) ? read_impl(input)
                                                         : read_compile_error(source, input);
    if (!ok) return false;
  }
  return true;
}

}  // namespace

// The tokens are encoded afresh, so the error's start is an id in this local Source. It is looked
// up in the encoded spans to give the caller a span of its own tokens. On success `*error` is left
// untouched.
bool read_item_skeletons(const TokenStream& tokens, SkeletonError* error) {
  Source source(tokens);
  if (read_items(source)) return true;
  if (error) {
    *error = SkeletonError{std_string(source.call.error.message),
                           source.encoded.spans.at(source.call.error.start.id())};
  }
  return false;
}

}  // namespace quenix::test
