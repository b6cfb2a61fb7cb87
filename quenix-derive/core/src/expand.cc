// The driver, the fallback output, and the generated implementations for
// structs and enums with the helpers both share.
#include "quenix/expand.h"

#include <stdexcept>
#include <string>

#include "quenix/quote.h"

namespace quenix::expand {
namespace {

using syntax::GenericArgument;
using syntax::PathArguments;
using syntax::Type;

constexpr Span kCallSite = Span::call_site();

// ---------------------------------------------------------------------------
// The templates of the generated code.

QUENIX_TEMPLATE(kFallback, R"(
    #[allow(unused_qualifications)]
    #[automatically_derived]
    impl #impl_generics std::error::Error for #ident #ty_generics
    where
        #where_predicates
        for<'workaround> #ident #ty_generics: ::core::fmt::Debug,
    {}
)");

QUENIX_TEMPLATE(kUnreachableFmt, R"(
    fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
        ::core::unreachable!()
    }
)");

QUENIX_TEMPLATE(kErrorImpl, R"(
    #[allow(unused_qualifications)]
    #[automatically_derived]
    impl #impl_generics std::error::Error for #ident #ty_generics #where_clause {
        #items
    }
)");

QUENIX_TEMPLATE(kDisplayImpl, R"(
    #[allow(unused_qualifications)]
    #[automatically_derived]
    impl #impl_generics ::core::fmt::Display for #ident #ty_generics #where_clause {
        #items
    }
)");

QUENIX_TEMPLATE(kFromImpl, R"(
    #[allow(unused_qualifications)]
    #[automatically_derived]
    impl #impl_generics ::core::convert::From<#from_type> for #ident #ty_generics #where_clause {
        #[allow(deprecated)]
        fn from(source: #from_type) -> Self {
            #constructor #initializer
        }
    }
)");

QUENIX_TEMPLATE(kSourceMethod, R"(
    fn source(&self) -> ::core::option::Option<&(dyn std::error::Error + 'static)> {
        use quenix::__private::AsDynError as _;
        #body
    }
)");

QUENIX_TEMPLATE(kProvideMethod, R"(
    fn provide<'_request>(&'_request self, request: &mut std::error::Request<'_request>) {
        #body
    }
)");

QUENIX_TEMPLATE(kMatchSelf, R"(
    #[allow(deprecated)]
    match self {
        #arms
    }
)");

QUENIX_TEMPLATE(kUseAsDisplay, "use quenix::__private::AsDisplay as _;");
QUENIX_TEMPLATE(kErrorBound, "std::error::Error");
QUENIX_TEMPLATE(kStaticErrorBound, "std::error::Error + 'static");
QUENIX_TEMPLATE(kSelf, "Self");
QUENIX_TEMPLATE(kSome, "::core::option::Option::Some(#value)");
QUENIX_TEMPLATE(kSource, "source");
QUENIX_TEMPLATE(kAsRef, ".as_ref()?");
QUENIX_TEMPLATE(kAsDynError, ".as_dyn_error()");
QUENIX_TEMPLATE(kDeref, "*");

// From conversions.
QUENIX_TEMPLATE(kFromInitializer, "{ #member: #source_value, #backtrace_init }");
QUENIX_TEMPLATE(kCaptureOptionalBacktrace,
                "#member: ::core::option::Option::Some(std::backtrace::Backtrace::capture()),");
QUENIX_TEMPLATE(kCaptureBacktrace,
                "#member: ::core::convert::From::from(std::backtrace::Backtrace::capture()),");

// Sources and transparent forwarding.
QUENIX_TEMPLATE(kTransparentSource, "std::error::Error::source(self.#member.as_dyn_error())");
QUENIX_TEMPLATE(kSourceAccess, "self.#member #as_ref .as_dyn_error()");
QUENIX_TEMPLATE(kTransparentSourceOfBinding,
                "std::error::Error::source(transparent.as_dyn_error())");
QUENIX_TEMPLATE(kTransparentSourceArm, "#path {#member: transparent} => #forward,");
QUENIX_TEMPLATE(
    kSourceArm,
    "#path {#member: source, ..} => ::core::option::Option::Some(source #as_ref #call),");
QUENIX_TEMPLATE(kNoSourceArm, "#path {..} => ::core::option::Option::None,");

// Backtraces.
QUENIX_TEMPLATE(kProvideOptionalBacktraceOfField, R"(
    if let ::core::option::Option::Some(backtrace) = &self.#member {
        request.provide_ref::<std::backtrace::Backtrace>(backtrace);
    }
)");
QUENIX_TEMPLATE(kProvideBacktraceOfField,
                "request.provide_ref::<std::backtrace::Backtrace>(&self.#member);");
QUENIX_TEMPLATE(kProvideOptionalBacktrace, R"(
    if let ::core::option::Option::Some(backtrace) = backtrace {
        request.provide_ref::<std::backtrace::Backtrace>(backtrace);
    }
)");
QUENIX_TEMPLATE(kProvideBacktrace, "request.provide_ref::<std::backtrace::Backtrace>(backtrace);");
QUENIX_TEMPLATE(kSourceProvidesOptional, R"(
    if let ::core::option::Option::Some(source) = #source {
        source.quenix_provide(#request);
    }
)");
QUENIX_TEMPLATE(kSourceProvides, "#source.quenix_provide(#request);");
QUENIX_TEMPLATE(kSourceFieldProvides, "self.#member");
QUENIX_TEMPLATE(kSourceFieldRefProvides, "&self.#member");
QUENIX_TEMPLATE(kStructProvide,
                "use quenix::__private::QuenixProvide as _; #source_provide #self_provide");
QUENIX_TEMPLATE(kBacktraceAndSourceArm, R"(
    #path {
        #backtrace_member: backtrace,
        #source_member: source,
        ..
    } => {
        use quenix::__private::QuenixProvide as _;
        #source_provide
        #self_provide
    }
)");
QUENIX_TEMPLATE(kSourceIsBacktraceArm, R"(
    #path {#backtrace_member: source, ..} => {
        use quenix::__private::QuenixProvide as _;
        #source_provide
    }
)");
QUENIX_TEMPLATE(kBacktraceArm, "#path {#backtrace_member: backtrace, ..} => { #self_provide }");
QUENIX_TEMPLATE(kNoBacktraceArm, "#path {..} => {}");

// Display.
QUENIX_TEMPLATE(kStructFmt, R"(
    #[allow(clippy::used_underscore_binding)]
    fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
        #body
    }
)");
QUENIX_TEMPLATE(kTransparentFmtOfField, "::core::fmt::Display::fmt(&self.#member, __formatter)");
QUENIX_TEMPLATE(kStructDisplayBody, R"(
    #use_as_display
    #[allow(unused_variables, deprecated)]
    let Self #fields_pat = self;
    #display
)");
QUENIX_TEMPLATE(kEnumFmt, R"(
    fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
        #use_as_display
        #[allow(unused_variables, deprecated, clippy::used_underscore_binding)]
        match #void_deref self {
            #arms
        }
    }
)");
QUENIX_TEMPLATE(kTransparentFmtOfBinding, "::core::fmt::Display::fmt(#binding, __formatter)");
QUENIX_TEMPLATE(kDisplayArm, "#path #fields_pat => #body,");
QUENIX_TEMPLATE(kVariantPath, "#enum_ident::#variant_ident");

// ---------------------------------------------------------------------------
// Helpers shared by structs and enums.

// A member as generated code writes it, with the member's span: the name, or
// the position as an unsuffixed integer (valid after `self.`, in brace
// patterns and in struct expressions).
TokenTree member_tokens(const ast::Member& member) {
  if (const Ident* name = std::get_if<Ident>(&member)) return *name;
  const ast::Index& index = std::get<ast::Index>(member);
  return Literal::unsuffixed(index.index, index.span);
}

const Type* type_parameter_of_option(const Type& ty) {
  if (ty.kind != Type::Kind::Path) return nullptr;
  const syntax::PathSegment& last = ty.path.last();
  if (last.ident != "Option") return nullptr;
  const PathArguments& arguments = last.arguments;
  if (arguments.kind != PathArguments::Kind::AngleBracketed || arguments.args.size() != 1) {
    return nullptr;
  }
  const GenericArgument& only = arguments.args.pairs.front().value;
  if (only.kind != GenericArgument::Kind::Type) return nullptr;
  return &**only.type;
}

bool type_is_option(const Type& ty) { return type_parameter_of_option(ty) != nullptr; }

// The `E` of `Option<E>`, else the type itself.
const TokenStream& unoptional_type(const Type& ty) {
  const Type* inner = type_parameter_of_option(ty);
  return inner ? inner->tokens : ty.tokens;
}

// `{}`, `{ a, b }` or `(_0, _1)`.
wire::Tokens fields_pat(const std::vector<ast::Field>& fields) {
  wire::Tokens out;
  bool named = fields.empty() || std::holds_alternative<Ident>(fields.front().member);
  out.open(named ? Delimiter::Brace : Delimiter::Parenthesis, kCallSite);
  for (const ast::Field& field : fields) {
    if (&field != &fields.front()) out.punct(',', Spacing::Alone, kCallSite);
    if (std::holds_alternative<Ident>(field.member) != named) {
      throw std::logic_error("a field list mixes named and tuple fields");
    }
    out.append(TokenTree(ast::member_binding(field.member)));
  }
  out.close();
  return out;
}

wire::Tokens use_as_display(bool needed) {
  if (!needed) return {};
  return quote(kCallSite, kUseAsDisplay);
}

// `{ member: source, backtrace: …, }` for a From conversion.
wire::Tokens from_initializer(const ast::Field& from_field, const ast::Field* backtrace_field) {
  wire::Tokens source = quote(kCallSite, kSource);
  wire::Tokens source_value =
      type_is_option(*from_field.ty) ? quote(kCallSite, kSome, {{"value", source}}) : source;
  wire::Tokens backtrace_init;
  if (backtrace_field) {
    TemplateView capture = type_is_option(*backtrace_field->ty)
                               ? TemplateView(kCaptureOptionalBacktrace)
                               : kCaptureBacktrace;
    backtrace_init =
        quote(kCallSite, capture, {{"member", member_tokens(backtrace_field->member)}});
  }
  return quote(kCallSite, kFromInitializer,
               {{"member", member_tokens(from_field.member)},
                {"source_value", source_value},
                {"backtrace_init", backtrace_init}});
}

// The item's name and generics pieces, encoded once for all its impls.
struct Header {
  Header(const syntax::Generics& generics, const Ident& item) : ident(item) {
    syntax::Generics::Split split = generics.split_for_impl();
    impl_generics.append(split.impl_generics);
    ty_generics.append(split.ty_generics);
    where_clause.append(split.where_clause);
  }

  const Ident& ident;
  wire::Tokens impl_generics;
  wire::Tokens ty_generics;
  wire::Tokens where_clause;
};

// `impl … std::error::Error for …` or `impl … ::core::fmt::Display for …`
// around `items`.
wire::Tokens trait_impl(TemplateView tmpl, const Header& header, const Hole& where_clause,
                        wire::Tokens items) {
  return quote(kCallSite, tmpl,
               {{"impl_generics", header.impl_generics},
                {"ident", header.ident},
                {"ty_generics", header.ty_generics},
                where_clause,
                {"items", std::move(items)}});
}

wire::Tokens error_impl(const Header& header, const TokenStream& where_clause,
                        wire::Tokens source_method, wire::Tokens provide_method) {
  wire::Tokens items = std::move(source_method);
  items.append(std::move(provide_method));
  return trait_impl(kErrorImpl, header, {"where_clause", where_clause}, std::move(items));
}

wire::Tokens display_impl(const Header& header, const Hole& where_clause, wire::Tokens fmt_method) {
  return trait_impl(kDisplayImpl, header, where_clause, std::move(fmt_method));
}

wire::Tokens source_method(wire::Tokens body) {
  return quote(kCallSite, kSourceMethod, {{"body", std::move(body)}});
}

wire::Tokens provide_method(wire::Tokens body) {
  return quote(kCallSite, kProvideMethod, {{"body", std::move(body)}});
}

wire::Tokens match_self(wire::Tokens arms) {
  return quote(kCallSite, kMatchSelf, {{"arms", std::move(arms)}});
}

wire::Tokens from_impl(const Header& header, const TokenStream& from_type,
                       const wire::Tokens& constructor, wire::Tokens initializer) {
  return quote(kCallSite, kFromImpl,
               {{"impl_generics", header.impl_generics},
                {"from_type", from_type},
                {"ident", header.ident},
                {"ty_generics", header.ty_generics},
                {"where_clause", header.where_clause},
                {"constructor", constructor},
                {"initializer", std::move(initializer)}});
}

// `Self: Debug + Display` on the Error impl of an item with type parameters.
void insert_self_bounds(generics::InferredBounds& bounds, const syntax::Generics& generics) {
  if (!generics.has_type_params()) return;
  TokenStream self_type = quote_stream(kCallSite, kSelf);
  bounds.insert(self_type, attr::to_tokens(attr::Trait::Debug));
  bounds.insert(self_type, attr::to_tokens(attr::Trait::Display));
}

// Display bounds for the (position, trait) pairs of one struct or variant.
void insert_display_bounds(generics::InferredBounds& bounds,
                           const std::set<std::pair<std::size_t, attr::Trait>>& pairs,
                           const std::vector<ast::Field>& fields) {
  for (const auto& [position, trait] : pairs) {
    if (position < fields.size() && fields[position].contains_generic) {
      bounds.insert(fields[position].ty->tokens, attr::to_tokens(trait));
    }
  }
}

// What a generic source or transparent field's type must be for the Error
// impl: `Error + 'static` for a source (the `E` of an `Option<E>`), `Error`
// for a transparent field, whose source is forwarded.
void insert_source_bound(generics::InferredBounds& bounds, const ast::Field& field,
                         bool transparent) {
  if (!field.contains_generic) return;
  if (transparent) {
    bounds.insert(field.ty->tokens, quote_stream(kCallSite, kErrorBound));
  } else {
    bounds.insert(unoptional_type(*field.ty), quote_stream(kCallSite, kStaticErrorBound));
  }
}

// `.as_ref()?` for an optional source, at the member's span.
wire::Tokens as_ref_for(const ast::Field& source) {
  if (!type_is_option(*source.ty)) return {};
  return quote(ast::member_span(source.member), kAsRef);
}

// Asks `source` (the source field's value, or a reference to it) to provide,
// at the source member's span.
wire::Tokens source_provide(const ast::Field& field, const wire::Tokens& source) {
  TemplateView tmpl =
      type_is_option(*field.ty) ? TemplateView(kSourceProvidesOptional) : kSourceProvides;
  return quote(ast::member_span(field.member), tmpl,
               {{"source", source}, {"request", Ident("request", kCallSite)}});
}

wire::Tokens backtrace_provide_by_binding(bool optional) {
  return quote(kCallSite, optional ? TemplateView(kProvideOptionalBacktrace) : kProvideBacktrace);
}

}  // namespace

// ---------------------------------------------------------------------------
// The driver.

wire::Tokens derive(const syntax::DeriveInput& input) {
  auto expanded = try_expand(input);
  if (expanded) return std::move(*expanded);
  return fallback(input, expanded.error());
}

Result<wire::Tokens> try_expand(const syntax::DeriveInput& input) {
  auto model = ast::Input::from_syn(input);
  if (!model) return model.take_error();
  if (Status valid = model->validate(); !valid) return valid.take_error();
  if (auto* s = std::get_if<ast::Struct>(&model->value)) return impl_struct(std::move(*s));
  return impl_enum(std::get<ast::Enum>(std::move(model->value)));
}

wire::Tokens fallback(const syntax::DeriveInput& input, const Error& error) {
  Header header(input.generics, input.ident);
  TokenStream where_predicates;
  if (input.generics.where_clause) {
    for (const auto& pair : input.generics.where_clause->predicates.pairs) {
      where_predicates.append(pair.value.tokens);
      where_predicates.push(Punct(',', Spacing::Alone));
    }
  }
  wire::Tokens out;
  out.append(error.to_compile_error());
  quote_into(out, kCallSite, kFallback,
             {{"impl_generics", header.impl_generics},
              {"ty_generics", header.ty_generics},
              {"where_predicates", where_predicates},
              {"ident", input.ident}});
  out.append(display_impl(header, {"where_clause", header.where_clause},
                          quote(kCallSite, kUnreachableFmt)));
  return out;
}

// ---------------------------------------------------------------------------
// Structs.

wire::Tokens impl_struct(ast::Struct input) {
  Header header(*input.generics, input.ident);
  generics::InferredBounds error_bounds;
  const attr::Attrs& attrs = input.attrs;

  wire::Tokens source;
  if (attrs.transparent) {
    const ast::Field& only = input.fields.front();
    insert_source_bound(error_bounds, only, true);
    source = quote(attrs.transparent->span, kTransparentSource,
                   {{"member", member_tokens(only.member)}});
  } else if (const ast::Field* field = input.source_field()) {
    insert_source_bound(error_bounds, *field, false);
    wire::Tokens access =
        quote(field->source_span(), kSourceAccess,
              {{"member", member_tokens(field->member)}, {"as_ref", as_ref_for(*field)}});
    source = quote(kCallSite, kSome, {{"value", std::move(access)}});
  }

  wire::Tokens provide;
  if (const ast::Field* backtrace = input.backtrace_field()) {
    Hole backtrace_member("member", member_tokens(backtrace->member));
    wire::Tokens backtrace_provide =
        quote(kCallSite,
              type_is_option(*backtrace->ty) ? TemplateView(kProvideOptionalBacktraceOfField)
                                             : kProvideBacktraceOfField,
              {backtrace_member});
    wire::Tokens body;
    if (const ast::Field* source_field = input.source_field()) {
      Span span = ast::member_span(source_field->member);
      TemplateView value = type_is_option(*source_field->ty) ? TemplateView(kSourceFieldRefProvides)
                                                             : kSourceFieldProvides;
      wire::Tokens provides = source_provide(
          *source_field, quote(span, value, {{"member", member_tokens(source_field->member)}}));
      bool same = ast::same_member(source_field->member, backtrace->member);
      body = quote(kCallSite, kStructProvide,
                   {{"source_provide", std::move(provides)},
                    {"self_provide", same ? wire::Tokens() : std::move(backtrace_provide)}});
    } else {
      body = std::move(backtrace_provide);
    }
    provide = provide_method(std::move(body));
  }

  wire::Tokens display;
  std::set<std::pair<std::size_t, attr::Trait>> pairs;
  wire::Tokens display_body;
  if (attrs.transparent) {
    pairs = {{0, attr::Trait::Display}};
    display_body = quote(kCallSite, kTransparentFmtOfField,
                         {{"member", member_tokens(input.fields.front().member)}});
  } else if (attrs.display) {
    pairs = attrs.display->field_traits;
    display_body = quote(kCallSite, kStructDisplayBody,
                         {{"use_as_display", use_as_display(attrs.display->uses_display_adapter)},
                          {"fields_pat", fields_pat(input.fields)},
                          {"display", attr::render(*attrs.display)}});
  }
  if (attrs.transparent || attrs.display) {
    generics::InferredBounds display_bounds;
    insert_display_bounds(display_bounds, pairs, input.fields);
    display = display_impl(
        header, {"where_clause", display_bounds.augment_where_clause(*input.generics).tokens()},
        quote(kCallSite, kStructFmt, {{"body", std::move(display_body)}}));
  }

  wire::Tokens from;
  if (const ast::Field* from_field = input.from_field()) {
    wire::Tokens constructor;
    constructor.append(TokenTree(input.ident));
    from = from_impl(header, unoptional_type(*from_field->ty), constructor,
                     from_initializer(*from_field, input.distinct_backtrace_field()));
  }

  insert_self_bounds(error_bounds, *input.generics);
  wire::Tokens source_fn = source.empty() ? wire::Tokens() : source_method(std::move(source));
  wire::Tokens out = error_impl(header, error_bounds.augment_where_clause(*input.generics).tokens(),
                                std::move(source_fn), std::move(provide));
  out.append(std::move(display));
  out.append(std::move(from));
  return out;
}

// ---------------------------------------------------------------------------
// Enums.

namespace {

// `Enum::Variant`, each identifier with its own span.
wire::Tokens variant_path(const Ident& enum_ident, const ast::Variant& variant) {
  return quote(kCallSite, kVariantPath,
               {{"enum_ident", enum_ident}, {"variant_ident", variant.ident}});
}

wire::Tokens source_arm(const wire::Tokens& path, const ast::Variant& variant,
                        generics::InferredBounds& error_bounds) {
  if (variant.attrs.transparent) {
    const ast::Field& only = variant.fields.front();
    insert_source_bound(error_bounds, only, true);
    wire::Tokens forward = quote(variant.attrs.transparent->span, kTransparentSourceOfBinding);
    return quote(kCallSite, kTransparentSourceArm,
                 {{"path", path}, {"member", member_tokens(only.member)}, {"forward", forward}});
  }
  if (const ast::Field* field = variant.source_field()) {
    insert_source_bound(error_bounds, *field, false);
    wire::Tokens call = quote(field->source_span(), kAsDynError);
    return quote(kCallSite, kSourceArm,
                 {{"path", path},
                  {"member", member_tokens(field->member)},
                  {"as_ref", as_ref_for(*field)},
                  {"call", call}});
  }
  return quote(kCallSite, kNoSourceArm, {{"path", path}});
}

wire::Tokens provide_arm(const wire::Tokens& path, const ast::Variant& variant) {
  const ast::Field* backtrace = variant.backtrace_field();
  const ast::Field* source = variant.source_field();
  if (!backtrace) return quote(kCallSite, kNoBacktraceArm, {{"path", path}});
  Hole backtrace_member("backtrace_member", member_tokens(backtrace->member));
  wire::Tokens source_binding = quote(kCallSite, kSource);
  wire::Tokens self_provide = backtrace_provide_by_binding(type_is_option(*backtrace->ty));
  if (source && !backtrace->attrs.backtrace) {
    return quote(kCallSite, kBacktraceAndSourceArm,
                 {{"path", path},
                  backtrace_member,
                  {"source_member", member_tokens(source->member)},
                  {"source_provide", source_provide(*source, source_binding)},
                  {"self_provide", self_provide}});
  }
  if (source && ast::same_member(backtrace->member, source->member)) {
    return quote(kCallSite, kSourceIsBacktraceArm,
                 {{"path", path},
                  backtrace_member,
                  {"source_provide", source_provide(*source, source_binding)}});
  }
  return quote(kCallSite, kBacktraceArm,
               {{"path", path}, backtrace_member, {"self_provide", self_provide}});
}

wire::Tokens enum_display_impl(const ast::Enum& input, const Header& header,
                               const std::vector<wire::Tokens>& paths) {
  generics::InferredBounds display_bounds;
  bool uses_adapter = false;
  wire::Tokens arms;
  for (std::size_t v = 0; v < input.variants.size(); ++v) {
    const ast::Variant& variant = input.variants[v];
    const std::optional<attr::Display>& display = variant.attrs.display;
    if (display && display->uses_display_adapter) uses_adapter = true;
    wire::Tokens body;
    if (display) {
      insert_display_bounds(display_bounds, display->field_traits, variant.fields);
      body = attr::render(*display);
    } else {
      // Validation guarantees a transparent variant here, with one field.
      insert_display_bounds(display_bounds, {{0, attr::Trait::Display}}, variant.fields);
      body = quote(kCallSite, kTransparentFmtOfBinding,
                   {{"binding", ast::member_binding(variant.fields.front().member)}});
    }
    quote_into(arms, kCallSite, kDisplayArm,
               {{"path", paths[v]},
                {"fields_pat", fields_pat(variant.fields)},
                {"body", std::move(body)}});
  }
  wire::Tokens void_deref = input.variants.empty() ? quote(kCallSite, kDeref) : wire::Tokens();
  wire::Tokens fmt = quote(kCallSite, kEnumFmt,
                           {{"use_as_display", use_as_display(uses_adapter)},
                            {"void_deref", std::move(void_deref)},
                            {"arms", std::move(arms)}});
  return display_impl(
      header, {"where_clause", display_bounds.augment_where_clause(*input.generics).tokens()},
      std::move(fmt));
}

}  // namespace

wire::Tokens impl_enum(ast::Enum input) {
  Header header(*input.generics, input.ident);
  generics::InferredBounds error_bounds;
  std::vector<wire::Tokens> paths;
  paths.reserve(input.variants.size());
  for (const ast::Variant& variant : input.variants) {
    paths.push_back(variant_path(input.ident, variant));
  }

  wire::Tokens source;
  if (input.has_source()) {
    wire::Tokens arms;
    for (std::size_t v = 0; v < input.variants.size(); ++v) {
      arms.append(source_arm(paths[v], input.variants[v], error_bounds));
    }
    source = source_method(match_self(std::move(arms)));
  }

  wire::Tokens provide;
  if (input.has_backtrace()) {
    wire::Tokens arms;
    for (std::size_t v = 0; v < input.variants.size(); ++v) {
      arms.append(provide_arm(paths[v], input.variants[v]));
    }
    provide = provide_method(match_self(std::move(arms)));
  }

  wire::Tokens display;
  if (input.has_display()) display = enum_display_impl(input, header, paths);

  wire::Tokens from_impls;
  for (std::size_t v = 0; v < input.variants.size(); ++v) {
    const ast::Variant& variant = input.variants[v];
    if (const ast::Field* from_field = variant.from_field()) {
      from_impls.append(
          from_impl(header, unoptional_type(*from_field->ty), paths[v],
                    from_initializer(*from_field, variant.distinct_backtrace_field())));
    }
  }

  insert_self_bounds(error_bounds, *input.generics);
  wire::Tokens out = error_impl(header, error_bounds.augment_where_clause(*input.generics).tokens(),
                                std::move(source), std::move(provide));
  out.append(std::move(display));
  out.append(std::move(from_impls));
  return out;
}

}  // namespace quenix::expand
