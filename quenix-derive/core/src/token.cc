#include "quenix/token.h"

#include <cstring>

#include "quenix/chars.h"

namespace quenix {
namespace {

constexpr TextView kReservedWords[] = {
#define QUENIX_RESERVED_WORD(text) text,
#include "quenix/reserved_words.def"
#undef QUENIX_RESERVED_WORD
};
constexpr std::size_t kReservedWordCount = sizeof kReservedWords / sizeof kReservedWords[0];

// Whether `a` comes before `b` in byte order.
constexpr bool is_before(TextView a, TextView b) {
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (a[i] != b[i]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
  }
  return a.size() < b.size();
}

// The table is kept in byte order for the reader; strictly, so that no word
// is listed twice.
constexpr bool is_sorted_table() {
  for (std::size_t i = 1; i < kReservedWordCount; ++i) {
    if (!is_before(kReservedWords[i - 1], kReservedWords[i])) return false;
  }
  return true;
}
static_assert(is_sorted_table(), "reserved_words.def must be in byte order, each word once");

constexpr std::size_t longest_word() {
  std::size_t longest = 0;
  for (TextView word : kReservedWords) longest = word.size() > longest ? word.size() : longest;
  return longest;
}
constexpr std::size_t kLongestReservedWord = longest_word();

// The reserved words by a hash of their length and first and last byte, in
// open addressing: one or two comparisons a lookup. Made by the compiler from
// the table above.
constexpr std::size_t kWordSlots = 128;
constexpr std::size_t word_hash(TextView text) {
  return (text.size() * 31 + static_cast<unsigned char>(text[0]) * 7 +
          static_cast<unsigned char>(text[text.size() - 1])) %
         kWordSlots;
}
struct WordSlots {
  std::uint8_t word[kWordSlots];  // index + 1 into kReservedWords, 0 when empty
};
static_assert(2 * kReservedWordCount <= kWordSlots, "the table stays at most half full");
constexpr WordSlots make_word_slots() {
  WordSlots slots{};
  for (std::size_t w = 0; w < kReservedWordCount; ++w) {
    std::size_t i = word_hash(kReservedWords[w]);
    while (slots.word[i] != 0) i = (i + 1) % kWordSlots;
    slots.word[i] = static_cast<std::uint8_t>(w + 1);
  }
  return slots;
}
constexpr WordSlots kWordSlotTable = make_word_slots();

}  // namespace

bool Token::is_ident(TextView written) const {
  if (kind != TokenKind::Ident) return false;
  if (!is_raw()) return written.size() == size && std::memcmp(written.data(), text, size) == 0;
  return written.size() == size + 2 && written[0] == 'r' && written[1] == '#' &&
         std::memcmp(written.data() + 2, text, size) == 0;
}

Token make_ident(TextView text, Span span, bool raw) {
  Token token;
  token.kind = TokenKind::Ident;
  token.text = text.data();
  token.size = static_cast<std::uint32_t>(text.size());
  token.span = span;
  token.flags = raw ? Token::kRaw : is_reserved_word(text) ? Token::kReserved : 0;
  return token;
}

Token make_punct(char ch, Spacing spacing, Span span) {
  Token token;
  token.kind = TokenKind::Punct;
  token.ch = ch;
  token.flags = spacing == Spacing::Joint ? Token::kJoint : 0;
  token.span = span;
  return token;
}

Token make_string(TextView value, Span span) {
  Token token;
  token.kind = TokenKind::Literal;
  token.sub = static_cast<std::uint8_t>(LiteralKind::String);
  token.text = value.data();
  token.size = static_cast<std::uint32_t>(value.size());
  token.span = span;
  return token;
}

Token make_integer(std::uint32_t value, Span span) {
  Token token;
  token.kind = TokenKind::Literal;
  token.sub = static_cast<std::uint8_t>(LiteralKind::Integer);
  token.set_integer_value(value);
  token.span = span;
  return token;
}

bool same_ident(const Token& a, const Token& b) {
  return a.is_raw() == b.is_raw() && a.size == b.size &&
         (a.size == 0 || std::memcmp(a.text, b.text, a.size) == 0);
}

TextView written_ident(const Token& ident, Arena& arena) {
  if (!ident.is_raw()) return ident.text_view();
  return arena.concat("r#", ident.text_view());
}

bool delimits_tree(Range range, const Token* delimiter) {
  if (delimiter->kind == TokenKind::Group) return delimiter->group_end() < range.end;
  const Token* group = delimiter->group_start();
  return group != nullptr && group >= range.first;
}

// Forwards, a whole group's Group comes before its End; backwards, its End
// before its Group: the other delimiter met first is of a group the range
// begins or ends inside.
const Token* first_tree(Range range) {
  for (const Token* p = range.first; p < range.end; ++p) {
    switch (p->kind) {
      case TokenKind::Group:
        if (delimits_tree(range, p)) return p;
        break;
      case TokenKind::End: break;
      default: return p;
    }
  }
  return nullptr;
}

const Token* last_tree(Range range) {
  for (const Token* p = range.end; p > range.first;) {
    --p;
    switch (p->kind) {
      case TokenKind::End:
        if (delimits_tree(range, p)) return p->group_start();
        break;
      case TokenKind::Group: break;
      default: return p;
    }
  }
  return nullptr;
}

Span start_span(const Token& tree) {
  return tree.kind == TokenKind::Group ? tree.open_span() : tree.span;
}

Span end_span(const Token& tree) {
  return tree.kind == TokenKind::Group ? tree.group_end()->span : tree.span;
}

Span first_span(Range range) {
  const Token* first = first_tree(range);
  return first ? start_span(*first) : Span::call_site();
}

Span last_span(Range range) {
  const Token* last = last_tree(range);
  return last ? end_span(*last) : first_span(range);
}

namespace {

// Writes the token text of `range` at `out` (when not null); returns its
// size.
//
// A punct's spacing is written only where the printed text shows it: before
// another punct that could join it (`>>` and `> >`, `::` and `: :`), and for
// a `'` before anything (`'a`). Elsewhere it says nothing about the tokens:
// the compiler makes the last `>` of `Vec<T>` Joint before `,` and Alone
// before `)`, and the same type must give the same text wherever it stands.
std::size_t write_token_text(Range range, char* out) {
  static constexpr char kOpen[] = {'(', '{', '['};
  static constexpr char kClose[] = {')', '}', ']'};
  std::size_t n = 0;
  auto put = [&](char c) {
    if (out) out[n] = c;
    ++n;
  };
  auto put_text = [&](TextView text) {
    if (out && !text.empty()) std::memcpy(out + n, text.data(), text.size());
    n += text.size();
  };
  auto put_u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) put(static_cast<char>(v >> (8 * i)));
  };
  // The last punct written, whose spacing waits for the next tree.
  const Token* pending = nullptr;
  auto settle = [&](const Token* next) {
    if (pending == nullptr) return;
    bool joins = next->kind == TokenKind::Punct && next->ch != '\'';
    if (joins || pending->ch == '\'') put(pending->is_joint() ? 'j' : 'a');
    pending = nullptr;
  };
  for (const Token* p = range.first; p < range.end; ++p) {
    switch (p->kind) {
      case TokenKind::Group:
        if (delimits_tree(range, p) && p->delimiter() != Delimiter::None) {
          settle(p);
          put(kOpen[p->sub]);
        }
        break;
      case TokenKind::End:
        if (delimits_tree(range, p) && p->delimiter() != Delimiter::None) {
          settle(p);
          put(kClose[p->sub]);
        }
        break;
      case TokenKind::Ident:
        settle(p);
        put('i');
        if (p->is_raw()) put('#');
        put_text(p->text_view());
        put('\0');
        break;
      case TokenKind::Punct:
        settle(p);
        put('p');
        put(p->ch);
        pending = p;
        break;
      case TokenKind::Literal:
        settle(p);
        switch (p->literal_kind()) {
          case LiteralKind::Source:
            put('l');
            put_u32(p->size);
            put_text(p->text_view());
            break;
          case LiteralKind::String:
            put('s');
            put_u32(p->size);
            put_text(p->text_view());
            break;
          case LiteralKind::Integer: {
            char buffer[kMaxDecimalDigits];
            TextView digits = decimal(p->integer_value(), buffer + sizeof buffer);
            put('l');
            put_u32(static_cast<std::uint32_t>(digits.size()));
            put_text(digits);
            break;
          }
        }
        break;
    }
  }
  return n;
}

}  // namespace

TextView token_text(Range range, Arena& arena) {
  std::size_t size = write_token_text(range, nullptr);
  if (size == 0) return {};
  char* out = arena.allocate_array<char>(size);
  write_token_text(range, out);
  return {out, size};
}

void TokenWriter::open(Delimiter delimiter, Span span, Span open, Span close) {
  Token group;
  group.kind = TokenKind::Group;
  group.sub = static_cast<std::uint8_t>(delimiter);
  group.span = span;
  group.set_open_span(open);
  open_.push(OpenGroup{tokens_.push(group), close});
}

void close_group(Array<Token>& tokens, std::uint32_t group, Span close) {
  Token end;
  end.kind = TokenKind::End;
  end.sub = tokens[group].sub;
  end.span = close;
  // Taken before the push, when size() is the index End will get: a group at 4 with two tokens
  // inside has its End at 7 and link 3.
  end.link = tokens.size() - group;
  tokens[group].link = end.link;
  tokens.push(end);
}

void TokenWriter::close() {
  OpenGroup group = open_.back();
  open_.pop();
  close_group(tokens_, group.index, group.close);
}

void TokenWriter::copy_tree(const Token* tree) {
  // The link plus one covers Group to End. Links are distances, so the copies stay valid at their
  // new place.
  std::uint32_t count = tree->kind == TokenKind::Group ? tree->link + 1 : 1;
  tokens_.reserve(tokens_.size() + count);
  for (std::uint32_t i = 0; i < count; ++i) tokens_.push(tree[i]);
}

TokenBuffer TokenWriter::finish() {
  while (!open_.empty()) close();
  Token end;
  end.kind = TokenKind::End;
  tokens_.push(end);
  return TokenBuffer{tokens_.data(), tokens_.size()};
}

bool is_reserved_word(TextView text) {
  if (text.empty() || text.size() > kLongestReservedWord) return false;
  for (std::size_t i = word_hash(text);; i = (i + 1) % kWordSlots) {
    std::uint8_t w = kWordSlotTable.word[i];
    if (w == 0) return false;
    TextView word = kReservedWords[w - 1];
    if (word.size() == text.size() && std::memcmp(word.data(), text.data(), text.size()) == 0) {
      return true;
    }
  }
}

bool is_valid_ident(TextView text, bool raw) {
  if (text.empty()) return false;
  // Non-ASCII bytes are accepted as identifier characters: identifiers that
  // the compiler gave us may be Unicode, and the ones made here are ASCII.
  auto start = static_cast<unsigned char>(text[0]);
  if (!chars::is_ascii_ident_start(start) && start < 0x80) return false;
  for (char ch : text.substr(1)) {
    if (!chars::is_ident_continue_byte(ch)) return false;
  }
  if (raw) {
    return text != "_" && text != "self" && text != "super" && text != "crate" && text != "Self";
  }
  return true;
}

}  // namespace quenix
