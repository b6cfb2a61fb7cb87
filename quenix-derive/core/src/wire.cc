#include "quenix/wire.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "quenix/chars.h"

namespace quenix::wire {
namespace {

constexpr char kMagic[] = {'Q', 'N', 'X'};

constexpr std::string_view kTruncated = "truncated buffer";
constexpr std::string_view kBadMagic = "bad magic (not a token buffer)";
constexpr std::string_view kTrailing = "trailing bytes after the token stream";

// A byte buffer written front to back, in memory from std::malloc. Callers
// make room once for what they write next (`ensure`); the writes themselves
// are plain stores.
class Writer {
 public:
  Writer() = default;
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;
  ~Writer() { std::free(bytes_); }

  void ensure(std::size_t n) {
    if (capacity_ - used_ >= n) return;
    std::size_t capacity = std::max({2 * capacity_, used_ + n, std::size_t{256}});
    void* grown = std::realloc(bytes_, capacity);
    if (grown == nullptr) throw std::bad_alloc();
    bytes_ = static_cast<std::uint8_t*>(grown);
    capacity_ = capacity;
  }
  void u8(std::uint8_t v) { bytes_[used_++] = v; }
  void u32(std::uint32_t v) {
    Tokens::store_u32(reinterpret_cast<char*>(bytes_ + used_), v);
    used_ += 4;
  }
  void span(Span s) { u32(s.id()); }
  // Makes its own room: the length and the bytes.
  void text(std::string_view s) {
    ensure(4 + s.size());
    u32(static_cast<std::uint32_t>(s.size()));
    if (!s.empty()) std::memcpy(bytes_ + used_, s.data(), s.size());
    used_ += s.size();
  }
  void raw(const char* data, std::size_t n) {
    if (n != 0) std::memcpy(bytes_ + used_, data, n);
    used_ += n;
  }
  void bytes(const Writer& other) {
    ensure(other.used_);
    if (other.used_ != 0) std::memcpy(bytes_ + used_, other.bytes_, other.used_);
    used_ += other.used_;
  }
  MallocBytes release() && {
    MallocBytes out{bytes_, used_};
    bytes_ = nullptr;
    capacity_ = used_ = 0;
    return out;
  }

 private:
  std::uint8_t* bytes_ = nullptr;
  std::size_t capacity_ = 0;
  std::size_t used_ = 0;
};

// The identifier table of an encoding: each distinct (text, raw) once, in the
// order first met. Open addressing over a power-of-two table of indexes.
class IdentTable {
 public:
  std::uint32_t index_of(std::string_view text, bool raw) {
    if (4 * (entries_.size() + 1) > 3 * slots_.size()) grow();
    std::size_t mask = slots_.size() - 1;
    std::size_t h = hash(text, raw);
    for (std::size_t i = h & mask;; i = (i + 1) & mask) {
      std::uint32_t slot = slots_[i];
      if (slot == kEmpty) {
        slots_[i] = static_cast<std::uint32_t>(entries_.size());
        entries_.push_back(Entry{text, h, raw});
        return slots_[i];
      }
      const Entry& entry = entries_[slot];
      if (entry.hash == h && entry.raw == raw && entry.text == text) return slot;
    }
  }

  void write(Writer& out) const {
    out.ensure(4);
    out.u32(static_cast<std::uint32_t>(entries_.size()));
    for (const Entry& entry : entries_) {
      out.ensure(1);
      out.u8(entry.raw ? 1 : 0);
      out.text(entry.text);
    }
  }

 private:
  static constexpr std::uint32_t kEmpty = UINT32_MAX;

  // Mixes the length and the first and last eight bytes: identifiers are
  // short, and the few that collide are told apart by comparing them.
  static std::size_t hash(std::string_view text, bool raw) {
    std::uint64_t head = 0, tail = 0;
    std::size_t n = std::min<std::size_t>(text.size(), 8);
    std::memcpy(&head, text.data(), n);
    std::memcpy(&tail, text.data() + text.size() - n, n);
    std::uint64_t h = (head * 0x9e3779b97f4a7c15u) ^ (tail + text.size() + (raw ? 1 : 0));
    h *= 0xff51afd7ed558ccdu;
    return static_cast<std::size_t>(h ^ (h >> 32));
  }

  void grow() {
    std::vector<std::uint32_t> slots(slots_.empty() ? 64 : 2 * slots_.size(), kEmpty);
    std::size_t mask = slots.size() - 1;
    for (std::uint32_t e = 0; e < entries_.size(); ++e) {
      std::size_t i = entries_[e].hash & mask;
      while (slots[i] != kEmpty) i = (i + 1) & mask;
      slots[i] = e;
    }
    slots_ = std::move(slots);
  }

  struct Entry {
    std::string_view text;  // into the trees being finished
    std::size_t hash;
    bool raw;
  };
  std::vector<std::uint32_t> slots_;
  std::vector<Entry> entries_;
};

std::uint32_t get_u32(const char* p) {
  auto b = [p](int i) { return std::uint32_t{static_cast<unsigned char>(p[i])}; };
  return b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24;
}

// Reads from the front of the buffer; every read is bounds-checked and fails
// (nothing, or false) rather than reading past the end.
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
    const char* p = reinterpret_cast<const char*>(data_ + pos_);
    pos_ += 4;
    return get_u32(p);
  }
  std::optional<Span> span() {
    auto id = u32();
    if (!id) return std::nullopt;
    return Span(*id);
  }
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

Error fail(std::string_view message) { return Error(message, Span::call_site()); }
Error fail_number(std::string_view what, std::uint32_t value) {
  return fail(std::string(what) + " " + std::to_string(value));
}

// The raw flag and text of an identifier, once the record's other fields
// are read.
Result<Ident> read_ident_body(Reader& in, Span span, std::uint32_t input_index) {
  auto raw = in.u8();
  if (!raw) return fail(kTruncated);
  if (*raw > 1) return fail_number("bad raw flag", *raw);
  auto text = in.text();
  if (!text) return fail(kTruncated);
  if (text->empty()) return fail("empty identifier");
  return Ident(Text(*text), span, *raw == 1, input_index);
}

// The identifier table at the front of a buffer.
Result<std::vector<Ident>> read_idents(Reader& in) {
  auto count = in.u32();
  if (!count) return fail(kTruncated);
  // Each entry takes at least five bytes: a count beyond that is a lie, and
  // nothing is reserved for it.
  if (*count > in.remaining() / 5) return fail_number("identifier count does not fit:", *count);
  std::vector<Ident> idents;
  idents.reserve(*count);
  for (std::uint32_t i = 0; i < *count; ++i) {
    auto ident = read_ident_body(in, Span::call_site(), Ident::kNotInput);
    if (!ident) return ident.take_error();
    idents.push_back(std::move(*ident));
  }
  return idents;
}

// Reads one tree that is no group, after its tag.
Result<TokenTree> read_leaf(Reader& in, std::uint8_t tag, const std::vector<Ident>& idents) {
  if (tag == kGroupTag || tag == kEndTag || tag > kInputIdentTag) {
    return fail_number("bad token tag", tag);
  }
  auto span = in.span();
  if (!span) return fail(kTruncated);
  switch (tag) {
    case kIdentTag: {
      auto index = in.u32();
      if (!index) return fail(kTruncated);
      if (*index >= idents.size()) return fail_number("no identifier", *index);
      Ident ident = idents[*index];
      ident.set_span(*span);
      return TokenTree(std::move(ident));
    }
    case kInputIdentTag: {
      auto index = in.u32();
      if (!index || in.remaining() < 1) return fail(kTruncated);
      if (*index == Ident::kNotInput) return fail_number("bad identifier index", *index);
      auto ident = read_ident_body(in, *span, *index);
      if (!ident) return ident.take_error();
      return TokenTree(std::move(*ident));
    }
    case kPunctTag: {
      auto ch = in.u8();
      auto spacing = in.u8();
      if (!ch || !spacing) return fail(kTruncated);
      if (!chars::is_punct_char(*ch) && *ch != '\'') {
        return fail_number("bad punctuation character", *ch);
      }
      if (*spacing > 1) return fail_number("bad spacing", *spacing);
      auto s = *spacing == 1 ? Spacing::Joint : Spacing::Alone;
      return TokenTree(Punct(static_cast<char>(*ch), s, *span));
    }
    case kSourceLiteralTag: {
      auto index = in.u32();
      if (!index) return fail(kTruncated);
      auto text = in.text();
      if (!text) return fail(kTruncated);
      if (text->empty()) return fail("empty literal");
      if (*index >= Literal::kInputLimit && *index != Literal::kNotInput) {
        return fail_number("bad literal index", *index);
      }
      return TokenTree(Literal(Text(*text), *span, *index));
    }
    case kStringLiteralTag: {
      auto value = in.text();
      if (!value) return fail(kTruncated);
      return TokenTree(Literal::string(*value, *span));
    }
    case kIntegerLiteralTag: {
      auto value = in.u32();
      if (!value) return fail(kTruncated);
      return TokenTree(Literal::unsuffixed(*value, *span));
    }
  }
  return fail_number("bad token tag", tag);
}

// The size of the record at `p` (in bytes the core wrote: well formed).
std::size_t record_size(const char* p) {
  switch (static_cast<std::uint8_t>(*p)) {
    case kGroupTag: return kGroupRecordSize;
    case kIdentTag: return kIdentRecordSize;
    case kPunctTag: return kPunctRecordSize;
    case kSourceLiteralTag: return kSourceLiteralHead + get_u32(p + kSourceLiteralHead - 4);
    case kStringLiteralTag: return kStringLiteralHead + get_u32(p + kStringLiteralHead - 4);
    case kIntegerLiteralTag: return kIntegerRecordSize;
    case kEndTag: return kEndRecordSize;
    case kInputIdentTag: return kInputIdentHead + get_u32(p + kInputIdentHead - 4);
    case kMadeIdentTag: return kMadeIdentHead + get_u32(p + kMadeIdentHead - 4);
  }
  throw std::logic_error("bad record in generated tokens");
}

void write_literal(Tokens& out, const Literal& literal) {
  switch (literal.kind()) {
    case Literal::Kind::Source: {
      char head[kSourceLiteralHead] = {static_cast<char>(kSourceLiteralTag)};
      Tokens::store_u32(head + 1, literal.span().id());
      Tokens::store_u32(head + 5, literal.input_index());
      Tokens::store_u32(head + 9, static_cast<std::uint32_t>(literal.text().size()));
      out.write(head, sizeof head);
      out.write(literal.text().data(), literal.text().size());
      return;
    }
    case Literal::Kind::String: {
      char head[kStringLiteralHead] = {static_cast<char>(kStringLiteralTag)};
      Tokens::store_u32(head + 1, literal.span().id());
      Tokens::store_u32(head + 5, static_cast<std::uint32_t>(literal.text().size()));
      out.write(head, sizeof head);
      out.write(literal.text().data(), literal.text().size());
      return;
    }
    case Literal::Kind::Integer: {
      std::uint32_t value = 0;
      for (char digit : literal.text())
        value = value * 10 + static_cast<std::uint32_t>(digit - '0');
      char record[kIntegerRecordSize] = {static_cast<char>(kIntegerLiteralTag)};
      Tokens::store_u32(record + 1, literal.span().id());
      Tokens::store_u32(record + 5, value);
      out.write(record, sizeof record);
      return;
    }
  }
}

// An identifier's record: tag, span, [input index,] raw flag, text.
void write_ident(Tokens& out, std::string_view text, bool raw, Span span,
                 std::uint32_t input_index) {
  char head[kInputIdentHead];
  std::size_t n = 0;
  head[n++] = static_cast<char>(input_index == Ident::kNotInput ? kMadeIdentTag : kInputIdentTag);
  Tokens::store_u32(head + n, span.id());
  n += 4;
  if (input_index != Ident::kNotInput) {
    Tokens::store_u32(head + n, input_index);
    n += 4;
  }
  head[n++] = raw ? '\1' : '\0';
  Tokens::store_u32(head + n, static_cast<std::uint32_t>(text.size()));
  n += 4;
  char* p = out.grow(n + text.size());
  std::memcpy(p, head, n);
  if (!text.empty()) std::memcpy(p + n, text.data(), text.size());
}

}  // namespace

void Tokens::expand(std::size_t more) {
  std::size_t capacity = std::max<std::size_t>(2 * capacity_, size_ + more);
  auto* grown = static_cast<char*>(std::malloc(capacity));
  if (grown == nullptr) throw std::bad_alloc();
  std::memcpy(grown, data_, size_);
  if (data_ != inline_) std::free(data_);
  data_ = grown;
  capacity_ = static_cast<std::uint32_t>(capacity);
}

void Tokens::write(const char* bytes, std::size_t n) {
  if (n != 0) std::memcpy(grow(n), bytes, n);
}

void Tokens::steal(Tokens& other) noexcept {
  if (other.data_ == other.inline_) {
    std::memcpy(inline_, other.inline_, other.size_);
    data_ = inline_;
    capacity_ = kInline;
  } else {
    data_ = other.data_;
    capacity_ = other.capacity_;
    other.data_ = other.inline_;
    other.capacity_ = kInline;
  }
  size_ = other.size_;
  other.size_ = 0;
}

void Tokens::append(Tokens&& other) {
  if (empty() && other.data_ != other.inline_) {
    release();
    steal(other);
    return;
  }
  append(static_cast<const Tokens&>(other));
  other.release();
}

void Tokens::ident(std::string_view text, bool raw, Span span) {
  write_ident(*this, text, raw, span, Ident::kNotInput);
}

void Tokens::append(const TokenTree& tree) {
  if (const Group* g = tree.group()) {
    group(g->delimiter(), g->span(), g->span_open(), g->span_close());
    append(g->stream());
    close();
  } else if (const Ident* i = tree.ident()) {
    write_ident(*this, i->text(), i->is_raw(), i->span(), i->input_index());
  } else if (const Punct* p = tree.punct()) {
    punct(p->as_char(), p->spacing(), p->span());
  } else {
    write_literal(*this, *tree.literal());
  }
}

void Tokens::append(const TokenStream& stream) {
  // Depth-first without recursion: each entry is a stream and the place of
  // the next tree to write in it.
  std::vector<std::pair<const TokenStream*, std::size_t>> stack{{&stream, 0}};
  while (!stack.empty()) {
    auto& [in, next] = stack.back();
    if (next == in->size()) {
      if (stack.size() > 1) close();
      stack.pop_back();
      continue;
    }
    const TokenTree& tree = (*in)[next++];
    if (const Group* g = tree.group()) {
      group(g->delimiter(), g->span(), g->span_open(), g->span_close());
      stack.emplace_back(&g->stream(), 0);  // invalidates `in` and `next`
    } else {
      append(tree);
    }
  }
}

MallocBytes finish(const Tokens& tokens) {
  std::string_view bytes = tokens.bytes();
  IdentTable idents;
  Writer trees;
  trees.ensure(bytes.size() + 1);
  // Copies runs of records as they are; a made identifier becomes a
  // reference to its entry in the table.
  const char* p = bytes.data();
  const char* end = p + bytes.size();
  const char* run = p;
  auto copy = [&trees](const char* from, const char* to) {
    trees.ensure(static_cast<std::size_t>(to - from));
    trees.raw(from, static_cast<std::size_t>(to - from));
  };
  while (p != end) {
    std::size_t size = record_size(p);
    if (static_cast<std::uint8_t>(*p) == kMadeIdentTag) {
      copy(run, p);
      // The made identifier's head: tag span raw len.
      std::string_view text(p + kMadeIdentHead, get_u32(p + kMadeIdentHead - 4));
      trees.ensure(kIdentRecordSize);
      trees.u8(kIdentTag);
      trees.u32(get_u32(p + 1));
      trees.u32(idents.index_of(text, p[5] != 0));
      run = p + size;
    }
    p += size;
  }
  copy(run, end);
  trees.ensure(1);
  trees.u8(kEndTag);
  Writer out;
  out.ensure(4);
  out.u8(kMagic[0]);
  out.u8(kMagic[1]);
  out.u8(kMagic[2]);
  out.u8(kVersion);
  idents.write(out);
  out.bytes(trees);
  return std::move(out).release();
}

std::vector<std::uint8_t> encode(const TokenStream& tokens) {
  Tokens trees;
  trees.append(tokens);
  MallocBytes bytes = finish(trees);
  std::vector<std::uint8_t> out(bytes.data, bytes.data + bytes.size);
  std::free(bytes.data);
  return out;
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
  if (*version != kVersion) return fail_number("unsupported wire version", *version);
  auto idents = read_idents(in);
  if (!idents) return idents.take_error();

  // A stream being decoded: the trees so far; for a group's content also the
  // group's delimiter and spans. stack[0] is the top-level stream.
  struct Frame {
    TokenStream tokens;
    Delimiter delimiter = Delimiter::None;
    Span span, open, close;
  };
  std::vector<Frame> stack(1);
  while (true) {
    auto tag = in.u8();
    if (!tag) return fail(kTruncated);
    if (*tag == kEndTag) {
      if (stack.size() == 1) break;
      Frame done = std::move(stack.back());
      stack.pop_back();
      stack.back().tokens.push(
          Group(done.delimiter, std::move(done.tokens), done.span, done.open, done.close));
      continue;
    }
    if (*tag != kGroupTag) {
      auto leaf = read_leaf(in, *tag, *idents);
      if (!leaf) return leaf.take_error();
      stack.back().tokens.push(std::move(*leaf));
      continue;
    }
    auto delimiter = in.u8();
    auto span = in.span();
    auto open = in.span();
    auto close = in.span();
    if (!delimiter || !span || !open || !close) return fail(kTruncated);
    if (*delimiter > static_cast<std::uint8_t>(Delimiter::None)) {
      return fail_number("bad delimiter", *delimiter);
    }
    if (stack.size() > kMaxNesting) return Error(kTooDeep, *span);
    Frame inner;
    inner.delimiter = static_cast<Delimiter>(*delimiter);
    inner.span = *span;
    inner.open = *open;
    inner.close = *close;
    stack.push_back(std::move(inner));
  }
  if (in.remaining() != 0) return fail(kTrailing);
  return std::move(stack[0].tokens);
}

}  // namespace quenix::wire
