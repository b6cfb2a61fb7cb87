#include "testing/print.h"

#include <cstdint>
#include <string_view>
#include <vector>

// Printing works on the tokens flattened into atoms (every token, and an atom
// for each group delimiter; invisible groups leave only their content). A
// first pass gives each atom its role (`<` opening generics, `!` of a macro
// call, a unary `&`, …); a second decides, between each two neighbours,
// whether they need a space.
//
// Two kinds of rule decide. Correctness rules come first: the text must lex
// back to the same tokens, so two words or literals always get a space, an
// Alone punct before another punct always gets one (`& &x`, not `&&x`), a
// Joint one never does, an identifier never touches a `#` or `'` after it
// (`r#x`, `a'b` would lex differently), and an integer never touches a `.`
// that would make it a float. Within those, readability rules follow how
// Rust is written: `a.b`, `f(x)`, `a::b`, `&x`, `Vec<T>`, `x: T`, `{ a }`.

namespace quenix {
namespace {

struct Atom {
  enum class Kind : std::uint8_t { Ident, Punct, Literal, Open, Close };
  Kind kind;
  const TokenTree* tree;  // for Open and Close: the group
};

enum class Role : std::uint8_t {
  Plain,
  GenericOpen,   // `<` of `Vec<T>`, `impl<T>`, `::<`, `<T as Trait>`
  GenericClose,  // its `>`
  MacroBang,     // `!` of `name!(…)`
  Prefix,        // a unary `&`, `*`, `-`, `!`, `?`, `~`
};

void flatten(const TokenStream& tokens, std::vector<Atom>& out) {
  for (const TokenTree& tree : tokens) {
    if (const Group* group = tree.group()) {
      if (group->delimiter() == Delimiter::None) {
        flatten(group->stream(), out);
        continue;
      }
      out.push_back(Atom{Atom::Kind::Open, &tree});
      flatten(group->stream(), out);
      out.push_back(Atom{Atom::Kind::Close, &tree});
    } else if (tree.ident()) {
      out.push_back(Atom{Atom::Kind::Ident, &tree});
    } else if (tree.punct()) {
      out.push_back(Atom{Atom::Kind::Punct, &tree});
    } else {
      out.push_back(Atom{Atom::Kind::Literal, &tree});
    }
  }
}

bool is_punct(const Atom& atom, char ch) {
  return atom.kind == Atom::Kind::Punct && atom.tree->punct()->as_char() == ch;
}

// A punct that is not the `'` of a lifetime: the only tokens that can fuse
// with a punct written right before them.
bool is_operator(const Atom& atom) {
  return atom.kind == Atom::Kind::Punct && atom.tree->punct()->as_char() != '\'';
}

bool is_joint(const Atom& atom) {
  return atom.kind == Atom::Kind::Punct && atom.tree->punct()->is_joint();
}

Delimiter delimiter(const Atom& atom) { return atom.tree->group()->delimiter(); }

bool is_open(const Atom& atom, Delimiter d) {
  return atom.kind == Atom::Kind::Open && delimiter(atom) == d;
}

bool is_close(const Atom& atom, Delimiter d) {
  return atom.kind == Atom::Kind::Close && delimiter(atom) == d;
}

// Path keywords behave like names: `self.x`, `Self(a)`, `crate::x`.
bool is_path_keyword(std::string_view text) {
  return text == "self" || text == "Self" || text == "super" || text == "crate";
}

// An identifier that names something (rather than a keyword such as `impl`,
// `mut`, `return` that introduces what follows).
bool is_name(const Atom& atom) {
  if (atom.kind != Atom::Kind::Ident) return false;
  const Ident& ident = *atom.tree->ident();
  return ident.is_raw() || !test::is_reserved(ident.text()) || is_path_keyword(ident.text()) ||
         ident.text() == "_" || ident.text() == "true" || ident.text() == "false";
}

bool is_keyword(const Atom& atom) { return atom.kind == Atom::Kind::Ident && !is_name(atom); }

bool is_ident(const Atom& atom, std::string_view text) {
  return atom.kind == Atom::Kind::Ident && *atom.tree->ident() == text;
}

// An integer literal that a `.` written right after it could turn into a
// float (`1.` + `0`); errs on the side of numbers.
bool may_absorb_dot(const Atom& atom) {
  if (atom.kind != Atom::Kind::Literal) return false;
  const Literal& literal = *atom.tree->literal();
  if (literal.kind() == Literal::Kind::String) return false;
  std::string_view text = literal.text();
  return !text.empty() && text[0] >= '0' && text[0] <= '9' && text.find('.') == text.npos;
}

bool ends_with_dot(const Atom& atom) {
  if (atom.kind != Atom::Kind::Literal) return false;
  const Literal& literal = *atom.tree->literal();
  return literal.kind() == Literal::Kind::Source && !literal.text().empty() &&
         literal.text().back() == '.';
}

class Printer {
 public:
  explicit Printer(const TokenStream& tokens) {
    flatten(tokens, atoms_);
    assign_roles();
  }

  std::string print(const SpanLabeler* label) const {
    std::string out;
    for (std::size_t i = 0; i < atoms_.size(); ++i) {
      if (i > 0 && needs_space(i)) out += ' ';
      write(atoms_[i], label, out);
    }
    return out;
  }

 private:
  void write(const Atom& atom, const SpanLabeler* label, std::string& out) const {
    static constexpr char kOpen[] = {'(', '{', '['};
    static constexpr char kClose[] = {')', '}', ']'};
    const TokenTree& tree = *atom.tree;
    switch (atom.kind) {
      case Atom::Kind::Ident: out += tree.ident()->to_string(); break;
      case Atom::Kind::Punct: out += tree.punct()->as_char(); break;
      case Atom::Kind::Literal: out += source_text(*tree.literal()); break;
      case Atom::Kind::Open: out += kOpen[static_cast<int>(delimiter(atom))]; return;
      case Atom::Kind::Close: out += kClose[static_cast<int>(delimiter(atom))]; break;
    }
    if (label && !tree.span().is_call_site()) {
      out += '@';
      out += (*label)(tree.span());
    }
  }

  // --- roles ---

  // Whether the `:` at `i` ends a `::`.
  bool ends_path_sep(std::size_t i) const {
    return i > 0 && is_punct(atoms_[i], ':') && is_punct(atoms_[i - 1], ':') &&
           is_joint(atoms_[i - 1]);
  }

  // Whether the `:` at `i` starts a `::`.
  bool starts_path_sep(std::size_t i) const {
    return is_punct(atoms_[i], ':') && is_joint(atoms_[i]) && i + 1 < atoms_.size() &&
           is_punct(atoms_[i + 1], ':');
  }

  // Whether a `<` at `i` opens generic arguments or parameters rather than
  // comparing: after a type-like name (capitalised), `impl`, `for`, `::`, the
  // name of an item (`fn f<`), or where no operand comes before it
  // (`<T as Trait>::f`).
  bool opens_generics(std::size_t i) const {
    if (i == 0) return true;
    const Atom& prev = atoms_[i - 1];
    switch (prev.kind) {
      case Atom::Kind::Open: return true;
      case Atom::Kind::Punct: return true;
      case Atom::Kind::Literal:
      case Atom::Kind::Close: return false;
      case Atom::Kind::Ident: break;
    }
    std::string_view text = prev.tree->ident()->text();
    if (text == "impl" || text == "for") return true;
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') return true;
    if (i >= 2) {
      const Atom& item = atoms_[i - 2];
      return is_ident(item, "fn") || is_ident(item, "struct") || is_ident(item, "enum") ||
             is_ident(item, "union") || is_ident(item, "trait") || is_ident(item, "type");
    }
    return false;
  }

  // Whether the punct at `i` is in prefix position: nothing that could be its
  // left operand comes before it. A doubled operator counts as one: in
  // `a && b` the second `&` is as binary as the first, so it takes the role
  // already given to the first (a run of them costs one step each).
  bool in_prefix_position(std::size_t i) const {
    const char ch = atoms_[i].tree->punct()->as_char();
    if (i > 0 && is_punct(atoms_[i - 1], ch) && is_joint(atoms_[i - 1])) {
      return roles_[i - 1] == Role::Prefix;
    }
    if (i == 0) return true;
    const Atom& prev = atoms_[i - 1];
    bool lifetime = i >= 2 && is_punct(atoms_[i - 2], '\'');  // `&'a &T`
    return prev.kind == Atom::Kind::Open || prev.kind == Atom::Kind::Punct || is_keyword(prev) ||
           lifetime;
  }

  void assign_roles() {
    roles_.assign(atoms_.size(), Role::Plain);
    // Open generics per group level; the outermost entry is the top level.
    std::vector<int> depth{0};
    for (std::size_t i = 0; i < atoms_.size(); ++i) {
      const Atom& atom = atoms_[i];
      if (atom.kind == Atom::Kind::Open) {
        depth.push_back(0);
        continue;
      }
      if (atom.kind == Atom::Kind::Close) {
        if (depth.size() > 1) depth.pop_back();
        continue;
      }
      if (atom.kind != Atom::Kind::Punct) continue;
      const Punct& punct = *atom.tree->punct();
      switch (punct.as_char()) {
        case '<':
          if (opens_generics(i)) {
            roles_[i] = Role::GenericOpen;
            ++depth.back();
          }
          break;
        case '>': {
          // `->` and `=>` are arrows, not the end of generics.
          bool arrow = i > 0 && (is_punct(atoms_[i - 1], '-') || is_punct(atoms_[i - 1], '=')) &&
                       is_joint(atoms_[i - 1]);
          if (!arrow && depth.back() > 0) {
            roles_[i] = Role::GenericClose;
            --depth.back();
          }
          break;
        }
        case '!':
          if (i > 0 && is_name(atoms_[i - 1]) && !punct.is_joint()) {
            roles_[i] = Role::MacroBang;
          } else if (in_prefix_position(i)) {
            roles_[i] = Role::Prefix;
          }
          break;
        case '&':
        case '*': {
          // `&mut x`, `*const T` take no left operand wherever they stand.
          bool before_qualifier = i + 1 < atoms_.size() && (is_ident(atoms_[i + 1], "mut") ||
                                                            is_ident(atoms_[i + 1], "const"));
          if (before_qualifier || in_prefix_position(i)) roles_[i] = Role::Prefix;
          break;
        }
        case '-':
        case '?':
        case '~':
          if (in_prefix_position(i)) roles_[i] = Role::Prefix;
          break;
        default: break;
      }
    }
  }

  // --- spacing ---

  bool needs_space(std::size_t i) const {
    const Atom& a = atoms_[i - 1];
    const Atom& b = atoms_[i];
    // Delimiters: `(x)`, `[x]`, `{ x }`, `{}`.
    if (a.kind == Atom::Kind::Open)
      return delimiter(a) == Delimiter::Brace && b.kind != Atom::Kind::Close;
    if (b.kind == Atom::Kind::Close) return delimiter(b) == Delimiter::Brace;
    if (a.kind == Atom::Kind::Punct) return space_after_punct(i);
    if (b.kind == Atom::Kind::Punct) return space_before_punct(i);
    // Between words, literals and groups.
    if (is_open(b, Delimiter::Parenthesis) || is_open(b, Delimiter::Bracket)) {
      // `f(x)`, `Self(a)`, `fn(T)`, `a[0]`, `f()()`; but `if (a)`, `mut [T]`.
      if (a.kind == Atom::Kind::Ident) return !(is_name(a) || is_ident(a, "fn"));
      return !(is_close(a, Delimiter::Parenthesis) || is_close(a, Delimiter::Bracket));
    }
    return true;
  }

  bool space_after_punct(std::size_t i) const {
    const Atom& a = atoms_[i - 1];
    const Atom& b = atoms_[i];
    const char ch = a.tree->punct()->as_char();
    if (is_operator(b)) {
      // Jointness decides, except that `//` and `/*` would start a comment.
      bool comment = ch == '/' && (is_punct(b, '/') || is_punct(b, '*'));
      return !is_joint(a) || comment;
    }
    // `'a`. Any other Joint punct before a word reads as Alone (only what
    // follows a punct can join it), so it is spaced as one.
    if (is_joint(a) && ch == '\'') return false;
    if (b.kind == Atom::Kind::Punct) {
      // A lifetime: `&'a T`, `<'a>`, but `T: 'a`, `+ 'static`.
      return !(ch == '&' || roles_[i - 1] == Role::GenericOpen);
    }
    // b is a word, a literal or an opening delimiter.
    if (ch == '.' || ch == '#' || ch == '$' || ends_path_sep(i - 1)) return false;
    switch (roles_[i - 1]) {
      case Role::GenericOpen:
      case Role::Prefix: return false;
      case Role::GenericClose: return !is_open(b, Delimiter::Parenthesis);  // `fn f<T>(x)`
      case Role::MacroBang: return is_open(b, Delimiter::Brace) || b.kind != Atom::Kind::Open;
      case Role::Plain: return true;
    }
    return true;
  }

  bool space_before_punct(std::size_t i) const {
    const Atom& a = atoms_[i - 1];
    const Atom& b = atoms_[i];
    switch (b.tree->punct()->as_char()) {
      case ',':
      case ';':
      case '?': return false;
      case '.': {
        if (ends_with_dot(a)) return true;
        if (!may_absorb_dot(a)) return false;
        // `1.foo()` and `1..2` lex back as written; `1.0` or `1.(` would not.
        if (i + 1 >= atoms_.size()) return true;
        const Atom& after = atoms_[i + 1];
        return !(is_joint(b) ? is_punct(after, '.') : after.kind == Atom::Kind::Ident);
      }
      case ':':
        // `a::b`, `Self::X`; a lone colon sticks to what it follows (`x: T`).
        if (starts_path_sep(i)) return !is_name(a);
        return false;
      case '!': return roles_[i] != Role::MacroBang;
      case '<': return roles_[i] != Role::GenericOpen;
      case '>': return roles_[i] != Role::GenericClose;
      default: return true;
    }
  }

  std::vector<Atom> atoms_;
  std::vector<Role> roles_;
};

}  // namespace

std::string source_text(const Literal& literal) {
  if (literal.kind() != Literal::Kind::String) return std::string(literal.text());
  // As the compiler's `Literal::string` writes it: quotes, backslashes and
  // control characters escaped, everything else as it is.
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (char ch : literal.text()) {
    auto c = static_cast<unsigned char>(ch);
    switch (ch) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          out += "\\u{";
          if (c >= 0x10) out += kHex[c >> 4];
          out += kHex[c & 0xF];
          out += '}';
        } else {
          out += ch;  // UTF-8 passes through unchanged
        }
    }
  }
  out += '"';
  return out;
}

std::string to_text(const TokenStream& tokens) { return Printer(tokens).print(nullptr); }

std::string to_text(const TokenTree& tree) { return to_text(TokenStream{tree}); }

std::string to_text_with_spans(const TokenStream& tokens, const SpanLabeler& label) {
  return Printer(tokens).print(&label);
}

}  // namespace quenix
