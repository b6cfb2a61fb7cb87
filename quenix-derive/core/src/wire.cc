/*
 * Turns a wire buffer into a flat array of tokens, and writes tokens back out as wire records.
 * decode_input runs a Decoder, whose Reader goes through the bytes once from front to back; the
 * first fault is reported through the Call and ends the decoding. The tokens point into the input
 * bytes for their text, so those bytes must outlive them. On the way out, Tokens appends records
 * to a growing arena block while Output holds the table of identifiers, and finish joins the two.
 * It has to come last, because the table stands in front of the trees yet is complete only after
 * them.
 */
#include "quenix/wire.h"

#include <cstdlib>

#include "quenix/chars.h"

namespace quenix::wire {
namespace {

constexpr char kMagic[] = {'Q', 'N', 'X'};

constexpr TextView kTruncated = "truncated buffer";
constexpr TextView kBadMagic = "bad magic (not a token buffer)";
constexpr TextView kTrailing = "trailing bytes after the token stream";

// Low byte first, one byte at a time, so neither alignment nor the host's byte order matters: 2C
// 01 00 00 reads as 300. The cast to unsigned char keeps a byte of 0x80 or more from being
// sign-extended over the higher bits.
QUENIX_INLINE std::uint32_t get_u32(const char* p) {
  auto b = [p](int i) { return std::uint32_t{static_cast<unsigned char>(p[i])}; };
  return b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24;
}

// `what` and the number `value` ("bad token tag 4"), in the call's arena.
TextView numbered(Arena& arena, TextView what, std::uint32_t value) {
  char buffer[kMaxDecimalDigits];
  return arena.concat(what, " ", decimal(value, buffer + sizeof buffer));
}

// The length of the well-formed UTF-8 sequence that starts at `text[i]`
// (a non-ASCII byte), or 0: decode_utf8 reads a malformed one as one byte.
std::size_t utf8_sequence(TextView text, std::size_t i) {
  std::size_t length;
  chars::decode_utf8(text.substr(i), &length);
  // An ASCII byte has length 1 too and would be taken for a malformed one, so callers step over
  // ASCII before they ask.
  return length == 1 ? 0 : length;
}

bool is_utf8(TextView text) {
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    std::size_t length = utf8_sequence(text, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

// Identifier bytes, by ASCII byte: 1 may begin one, 2 may only continue it.
struct IdentBytes {
  std::uint8_t kind[128];
};
constexpr IdentBytes make_ident_bytes() {
  IdentBytes bytes{};
  for (int c = 0; c < 128; ++c) {
    if (chars::is_ascii_ident_start(static_cast<char32_t>(c))) bytes.kind[c] = 1;
    if (chars::is_ascii_digit(static_cast<char32_t>(c))) bytes.kind[c] = 2;
  }
  return bytes;
}
constexpr IdentBytes kIdentBytes = make_ident_bytes();

// What the compiler's `Ident` prints: ASCII letters, digits and `_` (not
// first a digit) and any non-ASCII character, in UTF-8, or `$crate`; a raw
// one is none of the words raw identifiers may not be. Non-ASCII characters
// are not looked up in the identifier tables (chars::is_ident_start): the
// compiler checked them, and its Unicode may be newer than the tables'.
bool is_input_ident(TextView text, bool raw) {
  if (text.empty()) return false;
  if (!raw && text == "$crate") return true;
  for (std::size_t i = 0; i < text.size();) {
    auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      if (kIdentBytes.kind[byte] == 0 || (i == 0 && kIdentBytes.kind[byte] != 1)) return false;
      ++i;
      continue;
    }
    std::size_t length = utf8_sequence(text, i);
    if (length == 0) return false;
    i += length;
  }
  return !raw || is_valid_ident(text, true);
}

// Reads from the front of the buffer; every read is bounds-checked.
class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size)
      : p_(reinterpret_cast<const char*>(data)), end_(p_ + size) {}

  QUENIX_INLINE std::size_t remaining() const { return static_cast<std::size_t>(end_ - p_); }
  QUENIX_INLINE bool u8(std::uint8_t* v) {
    if (remaining() < 1) return false;
    *v = static_cast<std::uint8_t>(*p_++);
    return true;
  }
  QUENIX_INLINE bool u32(std::uint32_t* v) {
    if (remaining() < 4) return false;
    *v = get_u32(p_);
    p_ += 4;
    return true;
  }
  // The length is compared with what remains rather than added to p_, so a huge length cannot
  // carry the pointer past the end. The view borrows the buffer; no byte is copied.
  QUENIX_INLINE bool text(TextView* v) {
    std::uint32_t len;
    if (!u32(&len) || len > remaining()) return false;
    *v = TextView(p_, len);
    p_ += len;
    return true;
  }

 private:
  const char* p_;
  const char* end_;
};

// The decoder's state: where the records come from, what it has made, and
// the numbers the next records must carry.
class Decoder {
 public:
  Decoder(Call& call, const std::uint8_t* data, std::size_t size)
      : call_(call), in_(data, size), tokens_(call.arena) {
    // Every record takes at least 7 bytes (and an End 1, but it follows a
    // group of 14): room for all of them at once, up to a million tokens
    // (32 MB); a larger input grows the array as it goes.
    std::size_t records = size / 7 + 2;
    tokens_.reserve(static_cast<std::uint32_t>(records < (1u << 20) ? records : 1u << 20));
  }

  bool run(TokenBuffer* out);

 private:
  // Holds an index rather than a pointer, because tokens_ may move when it grows before the group
  // is closed. The closing span waits here, since the End record carries none.
  struct OpenGroup {
    std::uint32_t index;
    Span close;
  };

  bool fail(TextView message) { return call_.fail(message, Span::call_site()); }
  bool fail_number(TextView what, std::uint32_t value) {
    return fail(numbered(call_.arena, what, value));
  }
  // The next span id, which must be the next of the sequence.
  QUENIX_INLINE bool span(Span* out);
  QUENIX_INLINE bool group();
  QUENIX_INLINE bool end(bool* done);
  QUENIX_INLINE bool ident();
  QUENIX_INLINE bool punct();
  QUENIX_INLINE bool literal();

  Call& call_;
  Reader in_;
  Array<Token> tokens_;
  OpenGroup open_[kMaxNesting];
  std::uint32_t depth_ = 0;
  std::uint32_t next_span_ = 1;
  std::uint32_t next_ident_ = 0;
  std::uint32_t next_literal_ = 0;
};

// A group uses up three ids, so after a first group with 1, 2 and 3 the next record must carry 4.
QUENIX_INLINE bool Decoder::span(Span* out) {
  std::uint32_t id;
  if (!in_.u32(&id)) return fail(kTruncated);
  if (id != next_span_) return fail_number("span out of sequence:", id);
  ++next_span_;
  *out = Span(id);
  return true;
}

QUENIX_INLINE bool Decoder::group() {
  std::uint8_t delimiter;
  if (!in_.u8(&delimiter)) return fail(kTruncated);
  if (delimiter > static_cast<std::uint8_t>(Delimiter::None)) {
    return fail_number("bad delimiter", delimiter);
  }
  Span whole, open, close;
  if (!span(&whole) || !span(&open) || !span(&close)) return false;
  // Checked after the spans are read, so that the error can point at the group's own delimiters,
  // and before the push, since open_ has exactly kMaxNesting slots.
  if (depth_ == kMaxNesting) return call_.fail(kTooDeep, open, close);
  Token token;
  token.kind = TokenKind::Group;
  token.sub = delimiter;
  token.span = whole;
  token.set_open_span(open);
  open_[depth_++] = OpenGroup{tokens_.push(token), close};
  return true;
}

QUENIX_INLINE bool Decoder::end(bool* done) {
  if (depth_ == 0) {
    *done = true;
    return true;
  }
  OpenGroup group = open_[--depth_];
  close_group(tokens_, group.index, group.close);
  return true;
}

QUENIX_INLINE bool Decoder::ident() {
  Token token;
  token.kind = TokenKind::Ident;
  std::uint32_t index;
  std::uint8_t raw;
  TextView text;
  if (!span(&token.span)) return false;
  if (!in_.u32(&index) || !in_.u8(&raw) || !in_.text(&text)) return fail(kTruncated);
  // The index is the token's link to the input's identifier, and write_input_ident sends it back.
  // A gap or a repeat would make the number mean another identifier on the other side.
  if (index != next_ident_++) return fail_number("identifier index out of sequence:", index);
  if (raw > 1) return fail_number("bad raw flag", raw);
  if (!is_input_ident(text, raw == 1)) return fail("not an identifier");
  token.set_input_index(index);
  // A raw identifier is not marked reserved even when it spells a keyword: `r#type` is an ordinary
  // name, `type` is not.
  token.flags = raw == 1 ? Token::kRaw : is_reserved_word(text) ? Token::kReserved : 0;
  token.text = text.data();
  token.size = static_cast<std::uint32_t>(text.size());
  tokens_.push(token);
  return true;
}

QUENIX_INLINE bool Decoder::punct() {
  Token token;
  token.kind = TokenKind::Punct;
  std::uint8_t ch, spacing;
  if (!span(&token.span)) return false;
  if (!in_.u8(&ch) || !in_.u8(&spacing)) return fail(kTruncated);
  // The quote is let in besides is_punct_char because a lifetime such as `'a` arrives as a `'`
  // punct followed by an identifier.
  if (!chars::is_punct_char(ch) && ch != '\'') return fail_number("bad punctuation character", ch);
  if (spacing > 1) return fail_number("bad spacing", spacing);
  token.ch = static_cast<char>(ch);
  token.flags = spacing == 1 ? Token::kJoint : 0;
  tokens_.push(token);
  return true;
}

QUENIX_INLINE bool Decoder::literal() {
  Token token;
  token.kind = TokenKind::Literal;
  token.sub = static_cast<std::uint8_t>(LiteralKind::Source);
  std::uint32_t index;
  TextView text;
  if (!span(&token.span)) return false;
  if (!in_.u32(&index) || !in_.text(&text)) return fail(kTruncated);
  if (index != next_literal_++) return fail_number("literal index out of sequence:", index);
  if (text.empty() || !is_utf8(text)) return fail("not a literal");
  token.set_input_index(index);
  token.text = text.data();
  token.size = static_cast<std::uint32_t>(text.size());
  tokens_.push(token);
  return true;
}

bool Decoder::run(TokenBuffer* out) {
  for (char expected : kMagic) {
    std::uint8_t byte;
    if (!in_.u8(&byte)) return fail(kTruncated);
    if (byte != static_cast<std::uint8_t>(expected)) return fail(kBadMagic);
  }
  std::uint8_t version;
  std::uint32_t idents;
  if (!in_.u8(&version)) return fail(kTruncated);
  if (version != kVersion) return fail_number("unsupported wire version", version);
  if (!in_.u32(&idents)) return fail(kTruncated);
  // The header has the same shape in both directions, but an input has its identifiers in place,
  // so its table must be empty.
  if (idents != 0) return fail_number("an input has no identifier table, not", idents);
  for (bool done = false; !done;) {
    std::uint8_t tag = 0;
    if (!in_.u8(&tag)) return fail(kTruncated);
    bool ok;
    switch (tag) {
      case kGroupTag: ok = group(); break;
      case kEndTag: ok = end(&done); break;
      case kInputIdentTag: ok = ident(); break;
      case kPunctTag: ok = punct(); break;
      case kSourceLiteralTag: ok = literal(); break;
      default: ok = fail_number("bad token tag", tag); break;
    }
    if (!ok) return false;
  }
  if (in_.remaining() != 0) return fail(kTrailing);
  // Closes the array with an End for the top level, which has no Group before it. `out` is written
  // after that, so it stays untouched when decoding fails.
  Token end;
  end.kind = TokenKind::End;
  tokens_.push(end);
  *out = TokenBuffer{tokens_.data(), tokens_.size()};
  return true;
}

// A record with a text: its head, then the text.
void write_with_text(Tokens& out, const char* head, std::size_t head_size, TextView text) {
  // Room for the whole record is asked for at once, so p stays good for both copies; a second grow
  // could move the block.
  char* p = out.grow(head_size + text.size());
  std::memcpy(p, head, head_size);
  if (!text.empty()) std::memcpy(p + head_size, text.data(), text.size());
}

void write_input_ident(Tokens& out, const Token& ident) {
  char head[kInputIdentHead];
  head[0] = static_cast<char>(kInputIdentTag);
  Tokens::store_u32(head + 1, ident.span.id());
  Tokens::store_u32(head + 5, ident.input_index());
  head[9] = ident.is_raw() ? '\1' : '\0';
  Tokens::store_u32(head + 10, ident.size);
  write_with_text(out, head, sizeof head, ident.text_view());
}

void write_literal(Tokens& out, const Token& literal) {
  switch (literal.literal_kind()) {
    case LiteralKind::Source: {
      char head[kSourceLiteralHead];
      head[0] = static_cast<char>(kSourceLiteralTag);
      Tokens::store_u32(head + 1, literal.span.id());
      Tokens::store_u32(head + 5, literal.input_index());
      Tokens::store_u32(head + 9, literal.size);
      write_with_text(out, head, sizeof head, literal.text_view());
      return;
    }
    case LiteralKind::String: out.string_literal(literal.text_view(), literal.span); return;
    case LiteralKind::Integer: out.integer_literal(literal.integer_value(), literal.span); return;
  }
}

}  // namespace

// A null pointer with size 0 gets past this check and then fails in run as a truncated buffer.
bool decode_input(Call& call, const std::uint8_t* data, std::size_t size, TokenBuffer* out) {
  if (data == nullptr && size != 0) return call.fail("null buffer", Span::call_site());
  Decoder decoder(call, data, size);
  return decoder.run(out);
}

// Moves the bytes to a larger block, doubling unless that is too little: with a capacity of 64, 60
// bytes used and 100 wanted, 128 falls short and 160 is taken. The limit is tested by subtraction
// so that the sum cannot overflow, and because of that test the cap at kMaxOutput still leaves
// room for the request. Pointers into the old block must not be written through afterwards.
void Tokens::expand(std::size_t more) {
  if (more > kMaxOutput - size_) throw OutputTooLarge();
  std::size_t capacity = 2 * static_cast<std::size_t>(capacity_);
  if (capacity < size_ + more) capacity = size_ + more;
  if (capacity < 64) capacity = 64;
  if (capacity > kMaxOutput) capacity = kMaxOutput;
  char* grown = output_->arena().allocate_array<char>(capacity);
  if (size_ != 0) std::memcpy(grown, data_, size_);
  data_ = grown;
  capacity_ = static_cast<std::uint32_t>(capacity);
}

void Tokens::string_literal(TextView value, Span span) {
  char head[kStringLiteralHead];
  head[0] = static_cast<char>(kStringLiteralTag);
  store_u32(head + 1, span.id());
  store_u32(head + 5, static_cast<std::uint32_t>(value.size()));
  write_with_text(*this, head, sizeof head, value);
}

void Tokens::integer_literal(std::uint32_t value, Span span) {
  char* p = grow(kIntegerRecordSize);
  p[0] = static_cast<char>(kIntegerLiteralTag);
  store_u32(p + 1, span.id());
  store_u32(p + 5, value);
}

// Writes one record, not a whole tree: a Group's content and its End have to follow through
// further calls. The closing span is fetched from the group's End ahead of time, because on the
// wire it travels in the Group record.
void Tokens::token(const Token& token) {
  switch (token.kind) {
    case TokenKind::Group:
      group(token.delimiter(), token.span, token.open_span(), token.group_end()->span);
      return;
    case TokenKind::End: close(); return;
    case TokenKind::Ident:
      if (token.input_index() == Token::kNotInput) {
        ident(token.text_view(), token.is_raw(), token.span);
      } else {
        write_input_ident(*this, token);
      }
      return;
    case TokenKind::Punct: punct(token.ch, token.spacing(), token.span); return;
    case TokenKind::Literal: write_literal(*this, token); return;
  }
}

void Tokens::range(Range range) {
  for (const Token* p = range.first; p < range.end; ++p) {
    switch (p->kind) {
      case TokenKind::Group: {
        // When delimits_tree says no, the Group is left out but its content is still written,
        // because the outer loop moves on to the next token.
        if (!delimits_tree(range, p)) break;
        // A whole group, with its End: everything in it is whole too.
        const Token* end = p->group_end();
        for (; p <= end; ++p) token(*p);
        // The inner loop stops one past the End and the outer loop adds one more; stepping back
        // keeps the token after the group from being skipped.
        --p;
        break;
      }
      case TokenKind::End: break;  // a whole group's End is written with its Group
      default: token(*p); break;
    }
  }
}

// Mixing in a constant for raw identifiers gives `type` and `r#type` different hashes.
std::uint64_t ident_hash(TextView text, bool raw) {
  return hash_text(text) ^ (raw ? 0x9e3779b97f4a7c15u : 0);
}

// Must count exactly what write_table writes: 4 bytes for the number of entries, then per entry 1
// for the flag, 4 for the length, and the text. Entries `Ok` and `fmt` give 4 + 7 + 8 = 19.
std::size_t Output::table_size() const {
  std::size_t n = 4;
  for (const Entry& entry : entries_) n += 5 + entry.size;
  return n;
}

char* Output::write_table(char* p) const {
  Tokens::store_u32(p, entries_.size());
  p += 4;
  for (const Entry& entry : entries_) {
    *p++ = entry.raw ? '\1' : '\0';
    Tokens::store_u32(p, entry.size);
    p += 4;
    if (entry.size != 0) std::memcpy(p, entry.text, entry.size);
    p += entry.size;
  }
  return p;
}

// The result comes from malloc, so its owner has to release it with free. The size is worked out
// in advance; with no identifiers and no trees it is 3 magic bytes, 1 version, 4 of table count
// and 1 End, 9 in all. The groups in `trees` must be closed by now, as the last End stands for the
// top level.
MallocBytes finish(const Tokens& trees) {
  const Output& output = trees.output();
  TextView bytes = trees.bytes();
  std::size_t total = sizeof kMagic + 1 + output.table_size() + bytes.size() + kEndRecordSize;
  auto* out = static_cast<char*>(std::malloc(total));
  if (out == nullptr) throw std::bad_alloc();
  char* w = out;
  std::memcpy(w, kMagic, sizeof kMagic);
  w += sizeof kMagic;
  *w++ = static_cast<char>(kVersion);
  w = output.write_table(w);
  if (!bytes.empty()) std::memcpy(w, bytes.data(), bytes.size());
  w += bytes.size();
  *w = static_cast<char>(kEndTag);
  return MallocBytes{reinterpret_cast<std::uint8_t*>(out), total};
}

}  // namespace quenix::wire
