/*
 * Parses snippets of Rust text into token templates and writes them out with their `#name` holes
 * filled. A Template is tokenized once, when constructed, and keeps any fault as a message that
 * begin_of throws at first use. Output to wire::Tokens goes through Quote, which writes up to the
 * next hole, lets the caller fill it, and resumes behind it. Output to a TokenWriter has a loop of
 * its own.
 */
#include "quenix/quote.h"

#include "quenix/chars.h"
#include "quenix/error.h"

namespace quenix {
namespace {

constexpr char closing(char open) { return open == '(' ? ')' : open == '[' ? ']' : '}'; }

Delimiter delimiter_of(char open) {
  switch (open) {
    case '(': return Delimiter::Parenthesis;
    case '[': return Delimiter::Bracket;
    default: return Delimiter::Brace;
  }
}

// Tokenizes `rust` into `out` (when not null) and returns the number of
// tokens, or sets `*fault` for what is no template.
std::uint32_t tokenize(TextView rust, TemplateToken* out, const char** fault) {
  // Counted whether or not `out` is null: the Template constructor runs this once to size its
  // array and again to fill it, and both runs must reach the same count.
  std::uint32_t count = 0;
  char open[16] = {};  // the delimiters still open, innermost last
  std::size_t depth = 0;
  auto emit = [&](TemplateToken token) {
    if (out) out[count] = token;
    ++count;
  };
  auto word = [&](std::size_t from) {
    std::size_t end = from;
    while (end < rust.size() &&
           chars::is_ascii_ident_continue(static_cast<unsigned char>(rust[end]))) {
      ++end;
    }
    return rust.substr(from, end - from);
  };
  auto starts_word = [&](std::size_t at) {
    return at < rust.size() && chars::is_ascii_ident_start(static_cast<unsigned char>(rust[at]));
  };
  std::size_t i = 0;
  while (i < rust.size()) {
    char c = rust[i];
    if (chars::is_whitespace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (c == 'r' && i + 1 < rust.size() && rust[i + 1] == '#' && starts_word(i + 2)) {
      // Tested ahead of plain words, or `r#type` would read as the word `r` and a hole named
      // `type`. The stored text leaves out the `r#`.
      TextView text = word(i + 2);
      emit({TemplateToken::Kind::RawIdent, '\0', Spacing::Alone, text});
      i += 2 + text.size();
    } else if (starts_word(i)) {
      TextView text = word(i);
      emit({TemplateToken::Kind::Ident, '\0', Spacing::Alone, text});
      i += text.size();
    } else if (c == '\'' && starts_word(i + 1)) {
      TextView text = word(i + 1);
      // A lifetime becomes two tokens: `'a` is a joint `'` followed by the identifier `a`.
      emit({TemplateToken::Kind::Punct, '\'', Spacing::Joint, {}});
      emit({TemplateToken::Kind::Ident, '\0', Spacing::Alone, text});
      i += 1 + text.size();
    } else if (c == '#' && starts_word(i + 1)) {
      // Only a `#` directly before a word is a hole; any other `#`, as in `#[`, goes on to the
      // branches below.
      TextView name = word(i + 1);
      emit({TemplateToken::Kind::Hole, '\0', Spacing::Alone, name});
      i += 1 + name.size();
    } else if (c == '/' && i + 1 < rust.size() && (rust[i + 1] == '/' || rust[i + 1] == '*')) {
      *fault = "a token template holds no comments";
      return 0;
    } else if (chars::is_punct_char(static_cast<unsigned char>(c))) {
      char next = i + 1 < rust.size() ? rust[i + 1] : '\0';
      // Joint when another punctuation character follows directly: in `::T` the first colon is
      // Joint, the second Alone. A following `#` does not count, as it may begin a hole that is
      // replaced by something else.
      bool joint = chars::is_punct_char(static_cast<unsigned char>(next)) && next != '#';
      emit({TemplateToken::Kind::Punct, c, joint ? Spacing::Joint : Spacing::Alone, {}});
      ++i;
    } else if (c == '(' || c == '[' || c == '{') {
      // The array holds 16 delimiters, so a 17th nested one is a fault.
      if (depth == sizeof open) {
        *fault = "token template nests too deeply";
        return 0;
      }
      emit({TemplateToken::Kind::Open, c, Spacing::Alone, {}});
      open[depth++] = c;
      ++i;
    } else if (c == ')' || c == ']' || c == '}') {
      if (depth == 0 || closing(open[depth - 1]) != c) {
        *fault = "unbalanced delimiter in a token template";
        return 0;
      }
      // The token carries the opening character, `(` for a `)`, so delimiter_of would work on it
      // as on an Open token.
      emit({TemplateToken::Kind::Close, open[--depth], Spacing::Alone, {}});
      ++i;
    } else {
      *fault = "a token template holds only words, punctuation and groups";
      return 0;
    }
  }
  if (depth != 0) {
    *fault = "unclosed delimiter in a token template";
    return 0;
  }
  return count;
}

// Looked up by name, so the same hole may occur several times in a template and the holes may be
// given in any order. Holes given but not named in the template go unnoticed.
const Hole& find_hole(std::initializer_list<Hole> holes, TextView name) {
  for (const Hole& hole : holes) {
    if (same_text(hole.name(), name)) return hole;
  }
  throw InternalError{"a token template names a hole that is not given"};
}

const TemplateToken* begin_of(const Template& tmpl) {
  if (tmpl.fault() != nullptr) throw InternalError{tmpl.fault()};
  return tmpl.begin();
}

}  // namespace

// Templates are built as namespace-scope constants, where an escaping exception would end the
// process. Problems are therefore stored in fault_, which also holds for the failed allocation
// below. Empty text is no fault and leaves a template without tokens.
Template::Template(TextView rust) {
  std::uint32_t count = tokenize(rust, nullptr, &fault_);
  if (fault_ != nullptr || count == 0) return;
  tokens_ = new (std::nothrow) TemplateToken[count];
  if (tokens_ == nullptr) {
    fault_ = "out of memory for a token template";
    return;
  }
  size_ = tokenize(rust, tokens_, &fault_);
  for (TemplateToken* t = tokens_; t != tokens_ + size_; ++t) {
    if (t->kind == TemplateToken::Kind::Ident || t->kind == TemplateToken::Kind::RawIdent) {
      // Hashed once here so that write_to_hole can pass the hash along with each identifier. This
      // must come before the loop below, which changes the kind of some `std` tokens and would
      // make this test miss them.
      t->hash = wire::ident_hash(t->text, t->kind == TemplateToken::Kind::RawIdent);
    }
  }
  // `std` `:` `:` `error`: the tokens of a path into std's error module.
  auto is = [](const TemplateToken& token, TemplateToken::Kind kind, TextView text, char ch) {
    return token.kind == kind && same_text(token.text, text) && token.ch == ch;
  };
  for (TemplateToken* t = tokens_; t + 3 < tokens_ + size_; ++t) {
    if (is(t[0], TemplateToken::Kind::Ident, "std", '\0') &&
        is(t[1], TemplateToken::Kind::Punct, {}, ':') &&
        is(t[2], TemplateToken::Kind::Punct, {}, ':') &&
        is(t[3], TemplateToken::Kind::Ident, "error", '\0')) {
      // Only the kind changes; text and hash stay, so the token can still be written as a plain
      // `std`. In `std::error::Error` that is the first of seven tokens.
      t->kind = TemplateToken::Kind::StdOfError;
    }
  }
}

Template::~Template() { delete[] tokens_; }

void Hole::fill(wire::Tokens& out) const {
  switch (kind_) {
    case Kind::Encoded: out.append(encoded_); return;
    case Kind::Token:
      if (token_->kind == TokenKind::Group) {
        // A group spans all its tokens up to its end token, and the range's end is exclusive,
        // hence the + 1. Writing the token alone would drop the contents.
        out.range(Range{token_, token_->group_end() + 1});
      } else {
        out.token(*token_);
      }
      return;
    case Kind::Range: out.range(range_); return;
  }
}

void Hole::fill(TokenWriter& out) const {
  if (kind_ != Kind::Token) throw InternalError{"only a token fills a hole of a token buffer"};
  out.copy_tree(token_);
}

// begin_of throws for a faulty template before any token has been written.
Quote::Quote(wire::Tokens& out, Span span, const Template& tmpl)
    : out_(out), span_(span), next_(begin_of(tmpl)), end_(tmpl.end()) {}

// Writes tokens until it meets a hole, which it returns, or null at the end. The hole itself is
// not written: the caller must fill it before the next call.
const TemplateToken* Quote::write_to_hole() {
  for (; next_ != end_; ++next_) {
    const TemplateToken& t = *next_;
    switch (t.kind) {
      case TemplateToken::Kind::StdOfError:
        // With the core_error option, `std::error::Error` comes out as `::core::error::Error`: the
        // three tokens replace `std`, and the rest of the path follows unchanged.
        if (out_.output().core_error()) {
          out_.punct(':', Spacing::Joint, span_);
          out_.punct(':', Spacing::Alone, span_);
          out_.ident("core", false, span_);
          break;
        }
        [[fallthrough]];
      case TemplateToken::Kind::Ident:
      case TemplateToken::Kind::RawIdent:
        out_.ident(t.text, t.kind == TemplateToken::Kind::RawIdent, span_, t.hash);
        break;
      case TemplateToken::Kind::Punct: out_.punct(t.ch, t.spacing, span_); break;
      // Steps past the hole on return; otherwise the next call would stop at the same one again.
      case TemplateToken::Kind::Hole: return next_++;
      case TemplateToken::Kind::Open: out_.open(delimiter_of(t.ch), span_); break;
      case TemplateToken::Kind::Close: out_.close(); break;
    }
  }
  return nullptr;
}

// Writes the tokens ahead of the next hole and checks that it has this name. Holes must be asked
// for in template order, and one that occurs twice must be asked for twice.
void Quote::at(TextView name) {
  const TemplateToken* hole = write_to_hole();
  if (hole == nullptr || !same_text(hole->text, name)) {
    throw InternalError{"a token template is filled out of the order of its holes"};
  }
}

// Writes the tokens behind the last hole, so without this call the tail of the template would be
// missing.
void Quote::end() {
  if (write_to_hole() != nullptr) throw InternalError{"a token template's hole is left unfilled"};
}

void quote(wire::Tokens& out, Span span, const Template& tmpl, std::initializer_list<Hole> holes) {
  Quote writer(out, span, tmpl);
  while (const TemplateToken* hole = writer.write_to_hole()) find_hole(holes, hole->text).fill(out);
}

// Each hole must be a single token or group here, since Hole::fill throws for the other kinds when
// writing to a TokenWriter.
void quote(TokenWriter& out, Span span, const Template& tmpl, std::initializer_list<Hole> holes) {
  for (const TemplateToken* t = begin_of(tmpl); t != tmpl.end(); ++t) {
    switch (t->kind) {
      // Tokens that the derive reads again name no paths of the error
      // module: `std` stays.
      case TemplateToken::Kind::StdOfError:
      case TemplateToken::Kind::Ident:
      case TemplateToken::Kind::RawIdent:
        out.push(make_ident(t->text, span, t->kind == TemplateToken::Kind::RawIdent));
        break;
      case TemplateToken::Kind::Punct: out.push(make_punct(t->ch, t->spacing, span)); break;
      case TemplateToken::Kind::Hole: find_hole(holes, t->text).fill(out); break;
      case TemplateToken::Kind::Open: out.open(delimiter_of(t->ch), span, span, span); break;
      case TemplateToken::Kind::Close: out.close(); break;
    }
  }
}

}  // namespace quenix
