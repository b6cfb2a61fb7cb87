// The format-string shorthand on arbitrary format strings and arguments,
// against three fixed structs (named fields, tuple fields, none). The input
// is the format string's value, then a NUL byte and the argument tokens as
// Rust text.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "checks.h"
#include "quenix/ast.h"
#include "quenix/attr.h"
#include "quenix/fmt.h"
#include "quenix/lex.h"
#include "quenix/print.h"
#include "quenix/syntax/buffer.h"
#include "quenix/syntax/lit.h"
#include "quenix/syntax/tree.h"
#include "support.h"

namespace {

using namespace quenix;

// A parsed struct and its model, which borrows from the parse: built once,
// never moved.
class Model {
 public:
  explicit Model(std::string_view source) : tokens_(test::tokens_or_die(source)) {
    auto input = syntax::parse_derive_input(tokens_);
    fuzz::require(input.ok(), "the fixture parses", source);
    input_ = std::move(*input);
    auto model = ast::Struct::from_syn(input_);
    fuzz::require(model.ok() && model->attrs.display.has_value(), "the fixture has a model",
                  source);
    model_.emplace(std::move(*model));
  }
  Model(const Model&) = delete;
  Model& operator=(const Model&) = delete;

  const TokenStream& tokens() const { return tokens_; }
  const std::vector<ast::Field>& fields() const { return model_->fields; }
  const attr::Display& display() const { return *model_->attrs.display; }

 private:
  TokenStream tokens_;
  syntax::DeriveInput input_;
  std::optional<ast::Struct> model_;
};

// Whether `text` is UTF-8, as the value of a Rust string literal always is.
bool is_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    auto byte = static_cast<unsigned char>(text[i]);
    std::size_t length = byte < 0x80           ? 1
                         : (byte >> 5) == 0x6  ? 2
                         : (byte >> 4) == 0xe  ? 3
                         : (byte >> 3) == 0x1e ? 4
                                               : 0;
    if (length == 0 || i + length > text.size()) return false;
    std::uint32_t code = length == 1 ? byte : byte & (0x7fu >> length);
    for (std::size_t k = 1; k < length; ++k) {
      auto next = static_cast<unsigned char>(text[i + k]);
      if ((next >> 6) != 0x2) return false;
      code = code << 6 | (next & 0x3fu);
    }
    static constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kSmallest[length] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) {
      return false;
    }
    i += length;
  }
  return true;
}

std::set<std::string> explicit_names(const TokenStream& arguments) {
  syntax::TokenBuffer buffer(arguments);
  syntax::ParseStream input(buffer.begin(), Span::call_site());
  return fmt::explicit_named_args(input).named;
}

// What the shorthand appended after the user's arguments: a run of
// `, name = variable` with an optional `.as_display()`, the first comma
// left out after the user's own trailing comma. Every token carries the
// format string's span, and no name is bound twice.
void require_appended_arguments(const TokenStream& before, const TokenStream& after, Span span) {
  fuzz::require(
      after.size() >= before.size() &&
          test::same_tokens(before, TokenStream(after.begin(), after.begin() + before.size())),
      "the user's arguments come first, unchanged", to_text(after));
  std::set<std::string> names = explicit_names(before);
  bool comma_optional = !before.empty() && before.back().is_punct(',');
  std::size_t i = before.size();
  auto take = [&](auto&& test) {
    bool ok = i < after.size() && test(after[i]) && after[i].span() == span;
    fuzz::require(ok, "an appended argument is `, name = variable` at the format string",
                  to_text(after));
    ++i;
  };
  auto ident = [](const TokenTree& tree) { return tree.ident() != nullptr; };
  while (i < after.size()) {
    if (!comma_optional || after[i].is_punct(',')) take([](auto& t) { return t.is_punct(','); });
    comma_optional = false;
    std::size_t name = i;
    take(ident);
    fuzz::require(!after[name].ident()->is_raw(), "an argument name is not raw", to_text(after));
    fuzz::require(names.insert(after[name].ident()->to_string()).second,
                  "no argument name is bound twice", to_text(after));
    take([](auto& t) { return t.is_punct('='); });
    take(ident);
    if (i < after.size() && after[i].is_punct('.')) {
      take([](auto& t) { return t.is_punct('.'); });
      take([](auto& t) { return t.is_ident("as_display"); });
      take([](auto& t) {
        return t.group() && t.group()->delimiter() == Delimiter::Parenthesis &&
               t.group()->stream().empty();
      });
    }
  }
}

void check(const Model& model, const std::string& value, const TokenStream& arguments) {
  attr::Display display = model.display();
  const Span span = display.format_string.token.span();
  display.format_string = syntax::LitStr{Literal::string(value, span), value, std::string()};
  display.arguments = arguments;
  display.needs_formatting = !arguments.empty();

  fmt::expand_shorthand(display, model.fields());
  std::string text = to_text(display.format_string.token);
  auto reread = syntax::lit_str(display.format_string.token);
  fuzz::require(reread && reread->value == display.format_string.value,
                "the format string's token holds its value", text);
  fuzz::require(display.format_string.token.span() == span, "the format string keeps its span");
  if (value.find('{') == std::string::npos) {
    fuzz::require(
        display.format_string.value == value && test::same_tokens(display.arguments, arguments),
        "a format string without placeholders is left alone", text);
  }
  bool braces = value.find_first_of("{}") != std::string::npos;
  fuzz::require(
      display.needs_formatting || (!braces && arguments.empty() && !display.uses_display_adapter),
      "formatting is asked for whenever it is needed", text);
  for (const auto& [position, trait] : display.field_traits) {
    fuzz::require(position < model.fields().size(), "a field trait names a field", text);
  }
  require_appended_arguments(arguments, display.arguments, span);

  TokenStream rendered = test::to_stream(attr::render(display));
  TokenStream known = model.tokens();
  known.append(arguments);
  fuzz::require_acceptable_output(known, rendered);
  fuzz::require_relexes(rendered, "the rendered display prints back to the same tokens");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Model kNamed(R"(#[error("")] struct Named { a: A, b: B, r#type: T, _x: X })");
  static const Model kTuple(R"(#[error("")] struct Tuple(A, B, C);)");
  static const Model kUnit(R"(#[error("")] struct Unit;)");

  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::size_t nul = bytes.find('\0');
  std::string value(bytes.substr(0, nul));
  if (!is_utf8(value)) return 0;
  TokenStream arguments;
  if (nul != std::string_view::npos) {
    auto tokens = fuzz::compiler_input(bytes.substr(nul + 1));
    if (!tokens) return 0;
    // As the attribute reader keeps them: after the comma that followed the
    // format string.
    if (!tokens->empty() && !tokens->front().is_punct(',')) {
      arguments.push(Punct(',', Spacing::Alone));
    }
    arguments.append(*tokens);
  }
  for (const Model* model : {&kNamed, &kTuple, &kUnit}) check(*model, value, arguments);
  return 0;
}
