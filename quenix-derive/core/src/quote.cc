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
std::uint32_t tokenize(std::string_view rust, TemplateToken* out, const char** fault) {
  std::uint32_t count = 0;
  char open[16] = {};  // the delimiters still open, innermost last
  std::size_t depth = 0;
  auto emit = [&](TemplateToken token) {
    if (out) out[count] = token;
    ++count;
  };
  auto word = [&](std::size_t from) {
    std::size_t end = from;
    while (end < rust.size() && chars::is_ascii_ident_continue(static_cast<unsigned char>(rust[end]))) {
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
      std::string_view text = word(i + 2);
      emit({TemplateToken::Kind::RawIdent, '\0', Spacing::Alone, text});
      i += 2 + text.size();
    } else if (starts_word(i)) {
      std::string_view text = word(i);
      emit({TemplateToken::Kind::Ident, '\0', Spacing::Alone, text});
      i += text.size();
    } else if (c == '\'' && starts_word(i + 1)) {
      std::string_view text = word(i + 1);
      emit({TemplateToken::Kind::Punct, '\'', Spacing::Joint, {}});
      emit({TemplateToken::Kind::Ident, '\0', Spacing::Alone, text});
      i += 1 + text.size();
    } else if (c == '#' && starts_word(i + 1)) {
      std::string_view name = word(i + 1);
      emit({TemplateToken::Kind::Hole, '\0', Spacing::Alone, name});
      i += 1 + name.size();
    } else if (c == '/' && i + 1 < rust.size() && (rust[i + 1] == '/' || rust[i + 1] == '*')) {
      *fault = "a token template holds no comments";
      return 0;
    } else if (chars::is_punct_char(static_cast<unsigned char>(c))) {
      char next = i + 1 < rust.size() ? rust[i + 1] : '\0';
      bool joint = chars::is_punct_char(static_cast<unsigned char>(next)) && next != '#';
      emit({TemplateToken::Kind::Punct, c, joint ? Spacing::Joint : Spacing::Alone, {}});
      ++i;
    } else if (c == '(' || c == '[' || c == '{') {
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

const Hole& find_hole(std::initializer_list<Hole> holes, std::string_view name) {
  for (const Hole& hole : holes) {
    if (hole.name() == name) return hole;
  }
  throw InternalError{"a token template names a hole that is not given"};
}

}  // namespace

Template::Template(std::string_view rust) {
  std::uint32_t count = tokenize(rust, nullptr, &fault_);
  if (fault_ != nullptr || count == 0) return;
  tokens_ = new (std::nothrow) TemplateToken[count];
  if (tokens_ == nullptr) {
    fault_ = "out of memory for a token template";
    return;
  }
  size_ = tokenize(rust, tokens_, &fault_);
}

Template::~Template() { delete[] tokens_; }

void Hole::fill(wire::Tokens& out) const {
  switch (kind_) {
    case Kind::Encoded: out.append(encoded_); return;
    case Kind::Token:
      if (token_->kind == TokenKind::Group) {
        out.range(Range{token_, token_->group_end() + 1});
      } else {
        out.token(*token_);
      }
      return;
    case Kind::Range: out.range(range_); return;
  }
}

void quote(wire::Tokens& out, Span span, const Template& tmpl, std::initializer_list<Hole> holes) {
  if (tmpl.fault() != nullptr) throw InternalError{tmpl.fault()};
  for (const TemplateToken& t : tmpl) {
    switch (t.kind) {
      case TemplateToken::Kind::Ident:
      case TemplateToken::Kind::RawIdent:
        out.ident(t.text, t.kind == TemplateToken::Kind::RawIdent, span);
        break;
      case TemplateToken::Kind::Punct: out.punct(t.ch, t.spacing, span); break;
      case TemplateToken::Kind::Hole: find_hole(holes, t.text).fill(out); break;
      case TemplateToken::Kind::Open: out.open(delimiter_of(t.ch), span); break;
      case TemplateToken::Kind::Close: out.close(); break;
    }
  }
}

wire::Tokens quote(Arena& arena, Span span, const Template& tmpl,
                   std::initializer_list<Hole> holes) {
  wire::Tokens out(arena);
  quote(out, span, tmpl, holes);
  return out;
}

}  // namespace quenix
