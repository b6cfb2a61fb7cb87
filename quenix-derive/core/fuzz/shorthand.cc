// The format-string shorthand on arbitrary format strings and arguments,
// against three fixed structs (named fields, tuple fields, none). The input
// is the format string's value, then a NUL byte and the argument tokens as
// Rust text.
#include <cstddef>
#include <cstdint>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

#include "checks.h"
#include "quenix/ast.h"
#include "quenix/attr.h"
#include "quenix/fmt.h"
#include "quenix/syntax/lit.h"
#include "quenix/syntax/tree.h"
#include "quenix/wire.h"
#include "testing/print.h"
#include "testing/support.h"
#include "testing/utf8.h"
#include "testing/view.h"
#include "tests/core_support.h"

namespace {

using namespace quenix;

// The names the user's arguments bind (`name = …`), read as the shorthand
// reads them.
void explicit_names(Call& call, Range arguments, fmt::FmtArguments* out) {
  if (arguments.empty()) return;
  TokenBuffer buffer{arguments.first,
                     static_cast<std::uint32_t>(arguments.end - arguments.first) + 1};
  syntax::Tree tree(call, buffer);
  syntax::ParseStream input = tree.stream();
  fmt::explicit_named_args(input, out);
}

// What the shorthand appended after the user's arguments: a run of
// `, name = variable` with an optional `.as_display()`, the first comma
// left out after the user's own trailing comma. Every token carries the
// format string's span, and no name is bound twice, nor one the user bound.
void require_appended_arguments(Call& call, Range user, const TokenStream& added, Span span) {
  fmt::FmtArguments bound(call.arena);
  explicit_names(call, user, &bound);
  const Token* last = last_tree(user);
  bool comma_optional = last != nullptr && last->is_punct(',');
  std::set<std::string> names;
  std::size_t i = 0;
  auto take = [&](auto&& test) {
    bool ok = i < added.size() && test(added[i]) && added[i].span() == span;
    fuzz::require(ok, "an appended argument is `, name = variable` at the format string",
                  to_text(added));
    ++i;
  };
  auto ident = [](const TokenTree& tree) { return tree.ident() != nullptr; };
  while (i < added.size()) {
    if (!comma_optional || added[i].is_punct(',')) take([](auto& t) { return t.is_punct(','); });
    comma_optional = false;
    std::size_t name = i;
    take(ident);
    const Ident& written = *added[name].ident();
    fuzz::require(!written.is_raw(), "an argument name is not raw", to_text(added));
    fuzz::require(names.insert(written.to_string()).second &&
                      bound.named.find(test::view(written.to_string())) == kNone,
                  "no argument name is bound twice", to_text(added));
    take([](auto& t) { return t.is_punct('='); });
    take(ident);
    if (i < added.size() && added[i].is_punct('.')) {
      take([](auto& t) { return t.is_punct('.'); });
      take([](auto& t) { return t.is_ident("as_display"); });
      take([](auto& t) {
        return t.group() && t.group()->delimiter() == Delimiter::Parenthesis &&
               t.group()->stream().empty();
      });
    }
  }
}

// The shorthand of `value` with `arguments` (as lexed, the comma after the
// format string not yet in front) on the struct `fixture`.
void check(const TokenStream& fixture, const std::string& value, const TokenStream& arguments) {
  // One buffer: the arguments in an invisible group, then the struct, so
  // that the output refers to one input only.
  TokenStream tokens{Group(Delimiter::None, arguments)};
  tokens.append(fixture);
  test::Source source(tokens);
  if (!source.decoded()) return;  // the group makes the arguments one level too deep
  Call& call = source.call;
  const Token* group = source.buffer.tokens;
  const Token* group_end = group->group_end();
  syntax::Tree struct_tree(
      call, TokenBuffer{group_end + 1, static_cast<std::uint32_t>(source.whole().end - group_end)});
  syntax::DeriveInput item;
  ast::Struct model;
  fuzz::require(syntax::parse_derive_input(struct_tree, &item) &&
                    ast::Struct::from_syn(struct_tree, item, &model) && model.attrs.display,
                "the fixture has a model", to_text(fixture));

  // The arguments as the attribute reader keeps them: after the comma that
  // followed the format string, nothing for a lone comma, the `.field`
  // shorthand rewritten.
  TokenWriter written(call.arena);
  bool starts_with_comma = !arguments.empty() && arguments[0].is_punct(',');
  if (!starts_with_comma) written.push(make_punct(',', Spacing::Alone, Span::call_site()));
  syntax::ParseStream input(source.tree, syntax::Cursor(group + 1, group_end), group_end->span);
  if (!attr::parse_token_expr(input, !starts_with_comma, written)) return;
  TokenBuffer buffer = written.finish();
  Range user{buffer.tokens, buffer.tokens + buffer.size - 1};
  if (buffer.size == 2) user = Range{};

  attr::Display display = model.attrs.display;
  const Span span = display.format_string.span;
  TextView text = call.arena.copy(test::view(value));
  display.format_string = make_string(text, span);
  display.value = text;
  display.arguments = user;
  display.added_arguments = Range{};
  display.needs_formatting = !user.empty();
  display.uses_display_adapter = false;
  display.field_traits = nullptr;
  display.field_count = 0;

  fmt::expand_shorthand(call, display, model.fields);
  std::string format =
      to_text(test::to_stream(Range{&display.format_string, &display.format_string + 1}));
  TextView reread;
  fuzz::require(
      syntax::lit_str(display.format_string, call.arena, &reread) && reread == display.value,
      "the format string's token holds its value", format);
  fuzz::require(display.format_string.span == span, "the format string keeps its span", format);
  TokenStream added = test::to_stream(display.added_arguments);
  if (value.find('{') == std::string::npos) {
    fuzz::require(test::std_view(display.value) == value && added.empty(),
                  "a format string without placeholders is left alone", format);
  }
  bool braces = value.find_first_of("{}") != std::string::npos;
  fuzz::require(
      display.needs_formatting || (!braces && user.empty() && !display.uses_display_adapter),
      "formatting is asked for whenever it is needed", format);
  fuzz::require(display.field_count == 0 || display.field_count == model.fields.size,
                "field traits are kept per field", format);
  for (std::uint32_t p = 0; p < display.field_count; ++p) {
    fuzz::require(display.field_traits[p] < 1u << attr::kTraitCount, "a field trait is a trait",
                  format);
  }
  fuzz::require(display.arguments.first == user.first && display.arguments.end == user.end,
                "the user's arguments come first, unchanged", format);
  require_appended_arguments(call, user, added, span);

  wire::Output output(call.arena);
  wire::Tokens out(output);
  attr::render(out, display);
  TokenStream rendered;
  try {
    rendered = source.output(out);
  } catch (const std::exception& e) {
    fuzz::require(false, "the rendered display passes the bridge's checks", e.what());
  }
  fuzz::require_relexes(rendered, "the rendered display prints back to the same tokens");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const TokenStream kNamed =
      test::tokens_or_die(R"(#[error("")] struct Named { a: A, b: B, r#type: T, _x: X })");
  static const TokenStream kTuple = test::tokens_or_die(R"(#[error("")] struct Tuple(A, B, C);)");
  static const TokenStream kUnit = test::tokens_or_die(R"(#[error("")] struct Unit;)");

  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::size_t nul = bytes.find('\0');
  std::string value(bytes.substr(0, nul));
  if (!test::is_utf8(value)) return 0;  // as a string literal's value always is
  TokenStream arguments;
  if (nul != std::string_view::npos) {
    auto tokens = fuzz::compiler_input(bytes.substr(nul + 1));
    if (!tokens) return 0;
    arguments = *tokens;
  }
  for (const TokenStream* fixture : {&kNamed, &kTuple, &kUnit}) check(*fixture, value, arguments);
  return 0;
}
