/*
 * Speaks the wire format from the other side, with code of its own apart from wire.cc.
 * encode_input writes a token stream as an input buffer and notes the span, identifier or literal
 * behind the numbers it hands out. decode_output reads an output buffer and looks its numbers up
 * in that EncodedInput, so an input has to be encoded or checked first. check_input judges an
 * input buffer as accepted, refused or too deep, and rebuilds the trees of an accepted one. Both
 * decoders keep a stack of Frames with the top-level stream at the bottom, and close_group folds
 * the innermost frame into its parent.
 */
#include "testing/codec.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "quenix/chars.h"
#include "testing/print.h"
#include "testing/utf8.h"

namespace quenix::test {
namespace {

// Spelled out here again, so a change to the format has to be made on both sides; with the
// versions apart, the two refuse each other's buffers.
constexpr std::string_view kMagic = "QNX";
constexpr std::uint8_t kVersion = 2;

// An input holds group, input identifier, punct, source literal and end records; the tags for
// table identifiers, strings and integers are accepted in an output alone.
constexpr std::uint8_t kGroupTag = 0;
constexpr std::uint8_t kIdentTag = 1;
constexpr std::uint8_t kPunctTag = 2;
constexpr std::uint8_t kSourceLiteralTag = 3;
constexpr std::uint8_t kStringLiteralTag = 4;
constexpr std::uint8_t kIntegerLiteralTag = 5;
constexpr std::uint8_t kEndTag = 6;
constexpr std::uint8_t kInputIdentTag = 7;

// What the bridge accepts of the core's output: `Punct::new`'s characters,
// and how deeply it lets groups nest.
constexpr std::string_view kPunctChars = "=<>!~+-*/%^&|@.,;:#$?'";
constexpr std::size_t kMaxOutputDepth = 300;

constexpr std::string_view kTruncated = "truncated buffer";
constexpr std::string_view kTrailing = "trailing bytes after the token stream";

bool is_punct_byte(std::uint8_t ch) {
  return kPunctChars.find(static_cast<char>(ch)) != std::string_view::npos;
}

// What `Ident::new` accepts among ASCII texts, as the bridge checks the
// identifiers the core made.
bool is_ascii_ident(std::string_view text) {
  if (text.empty() || !chars::is_ascii_ident_start(static_cast<unsigned char>(text[0]))) {
    return false;
  }
  for (char ch : text) {
    if (!chars::is_ascii_ident_continue(static_cast<unsigned char>(ch))) return false;
  }
  return true;
}

// What the compiler can hand over as an identifier's text (UTF-8 checked
// apart): ASCII bytes only of identifier characters, no leading digit.
bool is_input_ident_text(std::string_view text) {
  // The text must not be empty, since its first byte is read below; read_ident refuses an empty
  // one before it calls this.
  if (text == "$crate") return true;
  if (chars::is_ascii_digit(static_cast<unsigned char>(text[0]))) return false;
  for (char ch : text) {
    auto byte = static_cast<unsigned char>(ch);
    if (byte < 0x80 && !chars::is_ascii_ident_continue(byte)) return false;
  }
  return true;
}

class Writer {
 public:
  explicit Writer(std::vector<std::uint8_t>& out) : out_(out) {}
  void u8(std::uint8_t v) { out_.push_back(v); }
  void u32(std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8)
      out_.push_back(static_cast<std::uint8_t>(v >> shift));
  }
  void text(std::string_view s) {
    u32(static_cast<std::uint32_t>(s.size()));
    out_.insert(out_.end(), s.begin(), s.end());
  }

 private:
  std::vector<std::uint8_t>& out_;
};

// Reads from the front of a buffer; a read past its end gives nothing.
class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(data ? size : 0) {}

  std::size_t remaining() const { return size_ - pos_; }
  std::optional<std::uint8_t> u8() {
    if (remaining() < 1) return std::nullopt;
    return data_[pos_++];
  }
  // A failed read leaves pos_ where it was. The loop starts at the highest byte, so 2C 01 00 00
  // comes to 0x012C, which is 300.
  std::optional<std::uint32_t> u32() {
    if (remaining() < 4) return std::nullopt;
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | data_[pos_ + static_cast<std::size_t>(i)];
    pos_ += 4;
    return v;
  }
  // The view points into the buffer and is good only as long as that is. When the length is larger
  // than what remains, its four bytes are already consumed, so the caller has to give up.
  std::optional<std::string_view> text() {
    auto len = u32();
    if (!len || *len > remaining()) return std::nullopt;
    std::string_view s(reinterpret_cast<const char*>(data_ + pos_), *len);
    pos_ += *len;
    return s;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// A stream being decoded: its trees so far and, for a group's content, the
// group's delimiter and spans.
struct Frame {
  TokenStream tokens;
  Delimiter delimiter = Delimiter::None;
  Span span, open, close;
};

// Pops the innermost group's frame into its parent as a group.
void close_group(std::vector<Frame>& stack) {
  // Needs a parent below the closed frame, so both decoders take an End at stack size 1 as the end
  // of the stream and do not call this. The frame is moved out before the pop destroys it.
  Frame done = std::move(stack.back());
  stack.pop_back();
  stack.back().tokens.push(
      Group(done.delimiter, std::move(done.tokens), done.span, done.open, done.close));
}

std::string numbered(std::string_view what, std::uint32_t value) {
  return std::string(what) + " " + std::to_string(value);
}

// --- the output, read as the bridge reads it ---

class OutputDecoder {
 public:
  OutputDecoder(const std::uint8_t* data, std::size_t size, const EncodedInput& input)
      : in_(data, size), input_(input) {}

  Expected<TokenStream> run() {
    // The fixed header is 3 magic bytes, 1 version and 4 of count; this one check is what allows
    // the unchecked dereferences down to `count`.
    if (in_.remaining() < 8) return fail(kTruncated);
    for (char expected : kMagic) {
      if (*in_.u8() != static_cast<std::uint8_t>(expected)) return fail("bad magic");
    }
    std::uint8_t version = *in_.u8();
    if (version != kVersion) return fail(numbered("unsupported wire version", version));
    std::uint32_t count = *in_.u32();
    // An entry takes at least 5 bytes, a flag and a length, so with 12 bytes left a count of 3 is
    // refused before any entry is read.
    if (count > in_.remaining() / 5) {
      return fail("identifier count " + std::to_string(count) + " does not fit");
    }
    for (std::uint32_t i = 0; i < count; ++i) {
      if (!read_table_entry()) return fail(error_);
    }
    std::vector<Frame> stack(1);
    while (true) {
      auto tag = in_.u8();
      if (!tag) return fail(kTruncated);
      if (*tag == kEndTag) {
        if (stack.size() == 1) break;
        close_group(stack);
        continue;
      }
      if (*tag == kGroupTag) {
        if (!read_group(stack)) return fail(error_);
        continue;
      }
      std::optional<TokenTree> leaf = read_leaf(*tag);
      if (!leaf) return fail(error_);
      stack.back().tokens.push(std::move(*leaf));
    }
    if (in_.remaining() != 0) return fail(kTrailing);
    return std::move(stack.front().tokens);
  }

 private:
  static Expected<TokenStream> fail(std::string_view message) {
    return Expected<TokenStream>(std::string(message));
  }
  // Keeps the message and returns false, so a helper can give up in one statement; run then turns
  // error_ into the failed result. Helpers that return an optional call it for the message alone.
  bool error(std::string message) {
    error_ = std::move(message);
    return false;
  }

  bool read_table_entry() {
    auto raw = in_.u8();
    if (!raw) return error(std::string(kTruncated));
    if (*raw > 1) return error(numbered("bad raw flag", *raw));
    auto text = read_utf8();
    if (!text) return false;
    if (!is_ascii_ident(*text)) {
      return error("invalid identifier \"" + std::string(*raw ? "r#" : "") + std::string(*text) +
                   "\"");
    }
    if (*raw && !can_be_raw(*text)) {
      return error("`" + std::string(*text) + "` cannot be a raw identifier");
    }
    // The position in table_ is the number that identifier records use. The call-site span is
    // provisional: read_leaf sets the record's own span on its copy.
    table_.emplace_back(Text(*text), Span::call_site(), *raw == 1);
    return true;
  }

  std::optional<std::string_view> read_utf8() {
    auto text = in_.text();
    if (!text) {
      error(std::string(kTruncated));
      return std::nullopt;
    }
    if (!is_utf8(*text)) {
      error("text is not UTF-8");
      return std::nullopt;
    }
    return text;
  }

  // A span id of the output, checked against the table: its span.
  std::optional<Span> span(std::uint32_t id) {
    // Id 0 is the call site and the input's own ids follow, so an input of one identifier has ids
    // 0 and 1, and 2 is refused.
    if (id >= input_.spans.size()) {
      error("span id " + std::to_string(id) + " out of range");
      return std::nullopt;
    }
    return input_.spans[id];
  }

  bool read_group(std::vector<Frame>& stack) {
    auto delimiter = in_.u8();
    auto whole = in_.u32();
    auto open = in_.u32();
    auto close = in_.u32();
    // Testing the last field is enough: a failed read consumes nothing, so once one 4-byte read
    // falls short the ones after it do too.
    if (!close) return error(std::string(kTruncated));
    if (*delimiter > 3) return error(numbered("bad delimiter", *delimiter));
    auto span = this->span(*whole);
    // The bridge checks the delimiters' ids, and sets only the whole span.
    if (!span || !this->span(*open) || !this->span(*close)) return false;
    // The bottom frame is the stream itself, so size - 1 counts the open groups: 300 may be open
    // at once, and the 301st is refused.
    if (stack.size() - 1 == kMaxOutputDepth) return error("output nested too deeply");
    Frame frame;
    frame.delimiter = static_cast<Delimiter>(*delimiter);
    frame.span = frame.open = frame.close = *span;
    stack.push_back(std::move(frame));
    return true;
  }

  std::optional<TokenTree> read_leaf(std::uint8_t tag) {
    auto id = in_.u32();
    auto fail_truncated = [this] {
      error(std::string(kTruncated));
      return std::nullopt;
    };
    switch (tag) {
      case kIdentTag: {
        auto index = in_.u32();
        if (!index) return fail_truncated();
        auto at = span(*id);
        if (!at) return std::nullopt;
        if (*index >= table_.size()) {
          error("identifier " + std::to_string(*index) + " out of range");
          return std::nullopt;
        }
        // The copy gets the span, not the table entry, so the next record with the same index can
        // have another one.
        Ident ident = table_[*index];
        ident.set_span(*at);
        return TokenTree(std::move(ident));
      }
      case kInputIdentTag: {
        auto index = in_.u32();
        auto raw = in_.u8();
        if (!raw) return fail_truncated();
        auto at = span(*id);
        if (!at) return std::nullopt;
        if (*index >= input_.idents.size()) {
          error("input identifier " + std::to_string(*index) + " out of range");
          return std::nullopt;
        }
        // The text is the input identifier's: the bridge skips it unread.
        if (!in_.text()) return fail_truncated();
        Ident ident = input_.idents[*index];
        ident.set_span(*at);
        return TokenTree(std::move(ident));
      }
      case kPunctTag: {
        auto ch = in_.u8();
        auto spacing = in_.u8();
        if (!spacing) return fail_truncated();
        auto at = span(*id);
        if (!at) return std::nullopt;
        if (!is_punct_byte(*ch)) {
          error(numbered("bad punctuation character", *ch));
          return std::nullopt;
        }
        if (*spacing > 1) {
          error(numbered("bad spacing", *spacing));
          return std::nullopt;
        }
        return TokenTree(Punct(static_cast<char>(*ch), static_cast<Spacing>(*spacing), *at));
      }
      case kSourceLiteralTag: {
        auto index = in_.u32();
        if (!index) return fail_truncated();
        auto at = span(*id);
        if (!at) return std::nullopt;
        if (!in_.text()) return fail_truncated();  // the input literal's, unread
        if (*index >= input_.literals.size()) {
          error("no input literal #" + std::to_string(*index));
          return std::nullopt;
        }
        Literal literal = input_.literals[*index];
        literal.set_span(*at);
        return TokenTree(std::move(literal));
      }
      case kStringLiteralTag: {
        if (!id) return fail_truncated();
        auto at = span(*id);
        if (!at) return std::nullopt;
        auto value = read_utf8();
        if (!value) return std::nullopt;
        return TokenTree(Literal::string(*value, *at));
      }
      case kIntegerLiteralTag: {
        auto value = in_.u32();
        if (!value) return fail_truncated();
        auto at = span(*id);
        if (!at) return std::nullopt;
        return TokenTree(Literal::unsuffixed(*value, *at));
      }
      default: error(numbered("bad token tag", tag)); return std::nullopt;
    }
  }

  Reader in_;
  const EncodedInput& input_;
  std::vector<Ident> table_;
  std::string error_;
};

// --- input buffers, held to what the bridge writes ---

class InputChecker {
 public:
  // The verdict takes a copy of the bytes, while in_ reads the caller's buffer, which must last
  // until run is done.
  InputChecker(const std::uint8_t* data, std::size_t size) : in_(data, size) {
    if (data != nullptr) verdict_.input.bytes.assign(data, data + size);
  }

  // Meant for a single call, as the verdict is moved out. A refusal drops what was gathered so far
  // and keeps the reason; a buffer that is too deep keeps the identifiers and literals met before
  // that point.
  InputVerdict run() {
    if (!read_header() || !read_trees()) {
      verdict_.kind = InputVerdict::Kind::Refused;
      verdict_.input = EncodedInput();
      verdict_.tokens = TokenStream();
      return std::move(verdict_);
    }
    verdict_.kind = too_deep_ ? InputVerdict::Kind::TooDeep : InputVerdict::Kind::Accepted;
    // Gives 0 and the ids handed out a span of the same number, so trees decoded against this
    // input show the wire's ids. A group around one identifier uses 1 to 4, next_span_ is then 5,
    // and the spans run from 0 to 4.
    for (std::uint32_t id = 0; id < next_span_; ++id) verdict_.input.spans.push_back(Span(id));
    return std::move(verdict_);
  }

 private:
  bool refuse(std::string reason) {
    verdict_.reason = std::move(reason);
    return false;
  }
  bool refuse_truncated() { return refuse(std::string(kTruncated)); }

  // Trees are collected up to the first group that is too deep: past it, the
  // buffer is only checked (a tree of any depth would be freed recursively).
  void add(TokenTree tree) {
    if (!too_deep_) stack_.back().tokens.push(std::move(tree));
  }

  bool read_header() {
    for (char expected : kMagic) {
      auto byte = in_.u8();
      if (!byte) return refuse_truncated();
      if (*byte != static_cast<std::uint8_t>(expected)) return refuse("bad magic");
    }
    auto version = in_.u8();
    if (!version) return refuse_truncated();
    if (*version != kVersion) return refuse(numbered("unsupported wire version", *version));
    auto count = in_.u32();
    if (!count) return refuse_truncated();
    if (*count != 0) return refuse(numbered("an input's identifier table holds", *count));
    return true;
  }

  // The next span id in the sequence: ids are handed out in record order.
  bool fresh(std::uint32_t id) {
    // The same rule as Decoder::span in wire.cc: ids count up from 1 with no gap or repeat. A
    // group passes its ids in the order whole, open, close.
    if (id != next_span_) {
      return refuse("span id " + std::to_string(id) + " where " + std::to_string(next_span_) +
                    " comes next");
    }
    ++next_span_;
    return true;
  }

  bool read_trees() {
    stack_.resize(1);
    while (true) {
      auto tag = in_.u8();
      if (!tag) return refuse_truncated();
      switch (*tag) {
        case kEndTag:
          // An End at the top level has to be the buffer's last byte. The collected trees reach
          // the verdict here and nowhere else.
          if (stack_.size() == 1) {
            if (in_.remaining() != 0) return refuse(std::string(kTrailing));
            if (!too_deep_) verdict_.tokens = std::move(stack_.front().tokens);
            return true;
          }
          if (too_deep_) {
            stack_.pop_back();
          } else {
            close_group(stack_);
          }
          break;
        case kGroupTag:
          if (!read_group()) return false;
          // Stops with success, not refusal: run makes the kind TooDeep, and the verdict's tokens
          // stay empty because the end of the stream is not reached.
          if (too_deep_) return true;
          break;
        case kInputIdentTag:
          if (!read_ident()) return false;
          break;
        case kPunctTag:
          if (!read_punct()) return false;
          break;
        case kSourceLiteralTag:
          if (!read_literal()) return false;
          break;
        default: return refuse(numbered("bad input tag", *tag));
      }
    }
  }

  bool read_group() {
    auto delimiter = in_.u8();
    auto whole = in_.u32();
    auto open = in_.u32();
    auto close = in_.u32();
    if (!close) return refuse_truncated();
    if (*delimiter > 3) return refuse(numbered("bad delimiter", *delimiter));
    // Done before the depth test, as in Decoder::group, so a group that is both out of sequence
    // and too deep is refused rather than reported as too deep.
    if (!fresh(*whole) || !fresh(*open) || !fresh(*close)) return false;
    // stack_ holds the top level and the groups around this one. The
    // decoder stops at the first group that is too deep: what follows it
    // is not read.
    if (stack_.size() > kMaxNesting) {
      too_deep_ = true;
      verdict_.too_deep_open = Span(*open);
      verdict_.too_deep_close = Span(*close);
      return true;
    }
    Frame frame;
    frame.delimiter = static_cast<Delimiter>(*delimiter);
    frame.span = Span(*whole);
    frame.open = Span(*open);
    frame.close = Span(*close);
    stack_.push_back(std::move(frame));
    return true;
  }

  bool read_ident() {
    auto id = in_.u32();
    auto index = in_.u32();
    auto raw = in_.u8();
    if (!raw) return refuse_truncated();
    auto text = in_.text();
    if (!text) return refuse_truncated();
    if (!fresh(*id)) return false;
    std::vector<Ident>& idents = verdict_.input.idents;
    // The list's own size serves as the next expected index, so an identifier may be added to it
    // only after it has passed the checks.
    if (*index != idents.size()) {
      return refuse("identifier index " + std::to_string(*index) + " where " +
                    std::to_string(idents.size()) + " comes next");
    }
    if (*raw > 1) return refuse(numbered("bad raw flag", *raw));
    if (text->empty()) return refuse("empty identifier");
    if (!is_utf8(*text)) return refuse("identifier text is not UTF-8");
    if (!is_input_ident_text(*text)) {
      return refuse("invalid identifier \"" + std::string(*text) + "\"");
    }
    // is_input_ident_text lets `$crate` through without regard to the flag, so the raw form is
    // turned away here.
    if (*raw && (!can_be_raw(*text) || *text == "$crate")) {
      return refuse("`" + std::string(*text) + "` cannot be a raw identifier");
    }
    idents.emplace_back(Text(*text), Span(*id), *raw == 1, *index);
    add(idents.back());
    return true;
  }

  bool read_punct() {
    auto id = in_.u32();
    auto ch = in_.u8();
    auto spacing = in_.u8();
    if (!spacing) return refuse_truncated();
    if (!fresh(*id)) return false;
    if (!is_punct_byte(*ch)) return refuse(numbered("bad punctuation character", *ch));
    if (*spacing > 1) return refuse(numbered("bad spacing", *spacing));
    add(Punct(static_cast<char>(*ch), static_cast<Spacing>(*spacing), Span(*id)));
    return true;
  }

  bool read_literal() {
    auto id = in_.u32();
    auto index = in_.u32();
    if (!index) return refuse_truncated();
    auto text = in_.text();
    if (!text) return refuse_truncated();
    if (!fresh(*id)) return false;
    std::vector<Literal>& literals = verdict_.input.literals;
    if (*index != literals.size()) {
      return refuse("literal index " + std::to_string(*index) + " where " +
                    std::to_string(literals.size()) + " comes next");
    }
    if (text->empty()) return refuse("empty literal");
    if (!is_utf8(*text)) return refuse("literal text is not UTF-8");
    literals.emplace_back(Text(*text), Span(*id), *index);
    add(literals.back());
    return true;
  }

  Reader in_;
  InputVerdict verdict_;
  std::vector<Frame> stack_;
  std::uint32_t next_span_ = 1;
  bool too_deep_ = false;
};

}  // namespace

EncodedInput encode_input(const TokenStream& input) {
  EncodedInput out;
  Writer w(out.bytes);
  for (char ch : kMagic) w.u8(static_cast<std::uint8_t>(ch));
  w.u8(kVersion);
  w.u32(0);  // the input's identifiers are written in place
  // Takes position 0, so the first span recorded below gets id 1, the number from which the
  // decoders of an input start to count.
  out.spans.push_back(Span::call_site());
  // Records a span and returns its position as the id. Calls have to follow the order of the
  // records, because the ids must come out as 1, 2, 3 and so on.
  auto id = [&out](Span span) {
    out.spans.push_back(span);
    return static_cast<std::uint32_t>(out.spans.size() - 1);
  };
  // Depth first with a stack of its own, as the bridge walks the input.
  std::vector<std::pair<const TokenStream*, std::size_t>> stack{{&input, 0}};
  while (!stack.empty()) {
    auto& [stream, next] = stack.back();
    // Serves groups and the top level alike: `a (b)` gives ident, group, ident, an End for the
    // group and an End for the stream.
    if (next == stream->size()) {
      w.u8(kEndTag);
      stack.pop_back();
      continue;
    }
    // `next` moves on before a group is entered, so when the group's stream is popped the parent
    // goes on with the tree after it.
    const TokenTree& tree = (*stream)[next++];
    if (const Group* group = tree.group()) {
      w.u8(kGroupTag);
      w.u8(static_cast<std::uint8_t>(group->delimiter()));
      w.u32(id(group->span()));
      w.u32(id(group->span_open()));
      w.u32(id(group->span_close()));
      stack.emplace_back(&group->stream(), 0);  // invalidates `stream` and `next`
    } else if (const Ident* ident = tree.ident()) {
      auto index = static_cast<std::uint32_t>(out.idents.size());
      w.u8(kInputIdentTag);
      w.u32(id(ident->span()));
      w.u32(index);
      w.u8(ident->is_raw() ? 1 : 0);
      w.text(ident->text());
      out.idents.emplace_back(Text(ident->text()), ident->span(), ident->is_raw(), index);
    } else if (const Punct* punct = tree.punct()) {
      w.u8(kPunctTag);
      w.u32(id(punct->span()));
      w.u8(static_cast<std::uint8_t>(punct->as_char()));
      w.u8(punct->is_joint() ? 1 : 0);
    } else {
      const Literal& literal = *tree.literal();
      auto index = static_cast<std::uint32_t>(out.literals.size());
      // An input has no string or integer records, so literals of those kinds go out as source
      // text like the rest.
      std::string text = source_text(literal);
      w.u8(kSourceLiteralTag);
      w.u32(id(literal.span()));
      w.u32(index);
      w.text(text);
      // A literal that already is source text is noted with its new index; one of another kind is
      // kept as it was, so decode_output gives back the literal that went in.
      if (literal.kind() == Literal::Kind::Source) {
        out.literals.emplace_back(Text(text), literal.span(), index);
      } else {
        out.literals.push_back(literal);
      }
    }
  }
  return out;
}

// `input` must be the one that the output was made from; with another, the numbers name the wrong
// tokens or fall out of range.
Expected<TokenStream> decode_output(const std::uint8_t* data, std::size_t size,
                                    const EncodedInput& input) {
  return OutputDecoder(data, size, input).run();
}

InputVerdict check_input(const std::uint8_t* data, std::size_t size) {
  return InputChecker(data, size).run();
}

}  // namespace quenix::test
