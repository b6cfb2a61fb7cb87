// A summary of a token stream that shows everything the wire carries: kind,
// text, raw flag, spacing, delimiter, every span id and literal index.
//
//   ident(r#type)@1 punct(:,joint)@2 lit("a",#0)@3 group(paren@4/5/6)[ident(x)@7]
#pragma once

#include <string>

#include "quenix/print.h"
#include "quenix/token.h"

namespace quenix::testing {

inline std::string dump(const TokenStream& tokens);

inline std::string dump(const TokenTree& tree) {
  static constexpr const char* kDelimiters[] = {"paren", "brace", "bracket", "none"};
  std::string out;
  if (const Group* g = tree.group()) {
    out += "group(";
    out += kDelimiters[static_cast<int>(g->delimiter())];
    out += "@" + std::to_string(g->span().id()) + "/" + std::to_string(g->span_open().id()) + "/" +
           std::to_string(g->span_close().id()) + ")[" + dump(g->stream()) + "]";
    return out;
  }
  if (const Ident* i = tree.ident()) {
    out += "ident(" + i->to_string();
    if (i->input_index() != Ident::kNotInput) out += ",#" + std::to_string(i->input_index());
    out += ")";
  } else if (const Punct* p = tree.punct()) {
    out += "punct(";
    out += p->as_char();
    out += p->is_joint() ? ",joint)" : ")";
  } else if (const Literal* l = tree.literal()) {
    out += "lit(" + source_text(*l);
    if (l->input_index() != Literal::kNotInput) out += ",#" + std::to_string(l->input_index());
    out += ")";
  }
  out += "@" + std::to_string(tree.span().id());
  return out;
}

inline std::string dump(const TokenStream& tokens) {
  std::string out;
  for (const TokenTree& tree : tokens) {
    if (!out.empty()) out += ' ';
    out += dump(tree);
  }
  return out;
}

}  // namespace quenix::testing
