#include "quenix/wire.h"

#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

namespace quenix::wire {
namespace {

constexpr char kMagic[] = {'Q', 'N', 'X'};

enum Tag : std::uint8_t { kGroupTag = 0, kIdentTag = 1, kPunctTag = 2, kLiteralTag = 3 };

// The smallest encoded tree (a punct: tag, span, char, spacing). Counts that
// promise more trees than the rest of the buffer can hold are refused before
// anything is reserved for them, so memory stays proportional to the input.
constexpr std::size_t kMinTreeSize = 1 + 4 + 1 + 1;

// The characters that the compiler accepts as a `Punct`.
constexpr std::string_view kPunctChars = "=<>!~+-*/%^&|@.,;:#$?'";

constexpr std::string_view kTruncated = "truncated buffer";
constexpr std::string_view kBadMagic = "bad magic (not a token buffer)";
constexpr std::string_view kTooDeep = "group nesting too deep";
constexpr std::string_view kTrailing = "trailing bytes after the token stream";

class Writer {
 public:
  void u8(std::uint8_t v) { bytes_.push_back(v); }
  void u32(std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) u8(static_cast<std::uint8_t>(v >> shift));
  }
  void span(Span s) { u32(s.id()); }
  void count(std::size_t n) { u32(static_cast<std::uint32_t>(n)); }
  void text(const std::string& s) {
    count(s.size());
    bytes_.insert(bytes_.end(), s.begin(), s.end());
  }
  std::vector<std::uint8_t> take() && { return std::move(bytes_); }

 private:
  std::vector<std::uint8_t> bytes_;
};

// Reads from the front of the buffer; every read is bounds-checked and fails
// with "truncated buffer" rather than reading past the end.
class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::size_t remaining() const { return size_ - pos_; }

  std::optional<std::uint8_t> u8() {
    if (remaining() < 1) return std::nullopt;
    return data_[pos_++];
  }
  std::optional<std::uint32_t> u32() {
    if (remaining() < 4) return std::nullopt;
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= std::uint32_t{data_[pos_++]} << (8 * i);
    return v;
  }
  std::optional<Span> span() {
    auto id = u32();
    if (!id) return std::nullopt;
    return Span(*id);
  }
  std::optional<std::string> text() {
    auto len = u32();
    if (!len || *len > remaining()) return std::nullopt;
    std::string s(reinterpret_cast<const char*>(data_ + pos_), *len);
    pos_ += *len;
    return s;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

Error fail(std::string_view message) { return Error(std::string(message), Span::call_site()); }
Error fail_byte(std::string_view what, std::uint8_t value) {
  return fail(std::string(what) + " " + std::to_string(value));
}

// A stream being decoded: the trees read so far and how many are still to
// come; for a group's content also the group's delimiter and spans.
struct Frame {
  TokenStream tokens;
  std::uint32_t remaining = 0;
  Delimiter delimiter = Delimiter::None;
  Span span, open, close;
};

// Reads a stream's count. `outstanding` is the number of trees that the open
// streams still expect; they and the new ones must all fit in the rest.
Result<std::uint32_t> read_count(Reader& in, std::size_t outstanding) {
  auto count = in.u32();
  if (!count) return fail(kTruncated);
  std::size_t capacity = in.remaining() / kMinTreeSize;
  if (outstanding > capacity || *count > capacity - outstanding) {
    return fail("token count " + std::to_string(*count) + " does not fit in the buffer");
  }
  return *count;
}

// Reads one non-group tree.
Result<TokenTree> read_leaf(Reader& in, std::uint8_t tag) {
  if (tag != kIdentTag && tag != kPunctTag && tag != kLiteralTag) {
    return fail_byte("bad token tag", tag);
  }
  auto span = in.span();
  if (!span) return fail(kTruncated);
  switch (tag) {
    case kIdentTag: {
      auto raw = in.u8();
      if (!raw) return fail(kTruncated);
      if (*raw > 1) return fail_byte("bad raw flag", *raw);
      auto text = in.text();
      if (!text) return fail(kTruncated);
      if (text->empty()) return fail("empty identifier");
      return TokenTree(Ident(std::move(*text), *span, *raw == 1));
    }
    case kPunctTag: {
      auto ch = in.u8();
      auto spacing = in.u8();
      if (!ch || !spacing) return fail(kTruncated);
      if (*ch == 0 || kPunctChars.find(static_cast<char>(*ch)) == std::string_view::npos) {
        return fail_byte("bad punctuation character", *ch);
      }
      if (*spacing > 1) return fail_byte("bad spacing", *spacing);
      auto s = *spacing == 1 ? Spacing::Joint : Spacing::Alone;
      return TokenTree(Punct(static_cast<char>(*ch), s, *span));
    }
    case kLiteralTag: {
      auto index = in.u32();
      if (!index) return fail(kTruncated);
      auto text = in.text();
      if (!text) return fail(kTruncated);
      if (text->empty()) return fail("empty literal");
      return TokenTree(Literal(std::move(*text), *span, *index));
    }
  }
  return fail_byte("bad token tag", tag);
}

}  // namespace

std::vector<std::uint8_t> encode(const TokenStream& tokens) {
  Writer out;
  out.u8(kMagic[0]);
  out.u8(kMagic[1]);
  out.u8(kMagic[2]);
  out.u8(kVersion);
  // Depth-first without recursion: each entry is a stream and the place of
  // the next tree to write in it.
  std::vector<std::pair<const TokenStream*, std::size_t>> stack{{&tokens, 0}};
  out.count(tokens.size());
  while (!stack.empty()) {
    auto& [stream, next] = stack.back();
    if (next == stream->size()) {
      stack.pop_back();
      continue;
    }
    const TokenTree& tree = (*stream)[next++];
    if (const Group* g = tree.group()) {
      out.u8(kGroupTag);
      out.u8(static_cast<std::uint8_t>(g->delimiter()));
      out.span(g->span());
      out.span(g->span_open());
      out.span(g->span_close());
      out.count(g->stream().size());
      stack.emplace_back(&g->stream(), 0);  // invalidates `stream` and `next`
    } else if (const Ident* i = tree.ident()) {
      out.u8(kIdentTag);
      out.span(i->span());
      out.u8(i->is_raw() ? 1 : 0);
      out.text(i->text());
    } else if (const Punct* p = tree.punct()) {
      out.u8(kPunctTag);
      out.span(p->span());
      out.u8(static_cast<std::uint8_t>(p->as_char()));
      out.u8(p->is_joint() ? 1 : 0);
    } else if (const Literal* l = tree.literal()) {
      out.u8(kLiteralTag);
      out.span(l->span());
      out.u32(l->input_index());
      out.text(l->repr());
    }
  }
  return std::move(out).take();
}

Result<TokenStream> decode(const std::uint8_t* data, std::size_t size) {
  if (data == nullptr && size != 0) return fail("null buffer");
  Reader in(data, size);
  for (char expected : kMagic) {
    auto byte = in.u8();
    if (!byte) return fail(kTruncated);
    if (*byte != static_cast<std::uint8_t>(expected)) return fail(kBadMagic);
  }
  auto version = in.u8();
  if (!version) return fail(kTruncated);
  if (*version != kVersion) return fail_byte("unsupported wire version", *version);

  auto top_count = read_count(in, 0);
  if (!top_count) return std::move(top_count).error();
  // stack[0] is the top-level stream, stack[d] the content of a group at
  // depth d; a finished group is folded into its parent.
  std::vector<Frame> stack(1);
  stack[0].remaining = *top_count;
  std::size_t outstanding = *top_count;
  stack[0].tokens.reserve(*top_count);
  while (true) {
    Frame& top = stack.back();
    if (top.remaining == 0) {
      if (stack.size() == 1) break;
      Frame done = std::move(top);
      stack.pop_back();
      stack.back().tokens.push(
          Group(done.delimiter, std::move(done.tokens), done.span, done.open, done.close));
      continue;
    }
    --top.remaining;
    --outstanding;
    auto tag = in.u8();
    if (!tag) return fail(kTruncated);
    if (*tag != kGroupTag) {
      auto leaf = read_leaf(in, *tag);
      if (!leaf) return std::move(leaf).error();
      top.tokens.push(std::move(*leaf));
      continue;
    }
    auto delimiter = in.u8();
    auto span = in.span();
    auto open = in.span();
    auto close = in.span();
    if (!delimiter || !span || !open || !close) return fail(kTruncated);
    if (*delimiter > static_cast<std::uint8_t>(Delimiter::None)) {
      return fail_byte("bad delimiter", *delimiter);
    }
    if (stack.size() > kMaxGroupDepth) return Error(std::string(kTooDeep), *span);
    auto count = read_count(in, outstanding);
    if (!count) return std::move(count).error();
    outstanding += *count;
    Frame inner;
    inner.remaining = *count;
    inner.tokens.reserve(*count);
    inner.delimiter = static_cast<Delimiter>(*delimiter);
    inner.span = *span;
    inner.open = *open;
    inner.close = *close;
    stack.push_back(std::move(inner));  // invalidates `top`
  }
  if (in.remaining() != 0) return fail(kTrailing);
  return std::move(stack[0].tokens);
}

}  // namespace quenix::wire
