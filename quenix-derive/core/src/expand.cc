// The driver, the fallback output and the generation helpers shared by the
// struct and enum expansions.
#include "quenix/expand.h"

#include <stdexcept>

#include "quenix/quote.h"

namespace quenix::expand {
namespace {

using syntax::GenericArgument;
using syntax::PathArguments;
using syntax::Type;

constexpr Span kCallSite = Span::call_site();

}  // namespace

TokenTree member_tokens(const ast::Member& member) {
  if (const Ident* name = std::get_if<Ident>(&member)) return *name;
  const ast::Index& index = std::get<ast::Index>(member);
  return Literal::unsuffixed(index.index, index.span);
}

TokenStream derive(const syntax::DeriveInput& input) {
  auto expanded = try_expand(input);
  if (expanded) return std::move(*expanded);
  return fallback(input, expanded.error());
}

Result<TokenStream> try_expand(const syntax::DeriveInput& input) {
  auto model = ast::Input::from_syn(input);
  if (!model) return std::move(model).error();
  if (Status valid = model->validate(); !valid) return std::move(valid).error();
  if (auto* s = std::get_if<ast::Struct>(&model->value)) return impl_struct(std::move(*s));
  return impl_enum(std::get<ast::Enum>(std::move(model->value)));
}

TokenStream fallback(const syntax::DeriveInput& input, const Error& error) {
  syntax::Generics::Split generics = input.generics.split_for_impl();
  TokenStream where_predicates;
  if (input.generics.where_clause) {
    for (const auto& pair : input.generics.where_clause->predicates.pairs) {
      where_predicates.append(pair.value.tokens);
      where_predicates.push(Punct(',', Spacing::Alone));
    }
  }
  TokenStream out = error.to_compile_error();
  quote_into(out, kCallSite, R"(
      #[allow(unused_qualifications)]
      #[automatically_derived]
      impl #impl_generics std::error::Error for #ident #ty_generics
      where
          #where_predicates
          for<'workaround> #ident #ty_generics: ::core::fmt::Debug,
      {}
      #[allow(unused_qualifications)]
      #[automatically_derived]
      impl #impl_generics ::core::fmt::Display for #ident #ty_generics #where_clause {
          fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
              ::core::unreachable!()
          }
      }
  )",
             {{"impl_generics", generics.impl_generics},
              {"ty_generics", generics.ty_generics},
              {"where_clause", generics.where_clause},
              {"where_predicates", where_predicates},
              {"ident", input.ident}});
  return out;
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

TokenStream unoptional_type(const Type& ty) {
  const Type* inner = type_parameter_of_option(ty);
  return inner ? inner->tokens : ty.tokens;
}

TokenStream fields_pat(const std::vector<ast::Field>& fields) {
  if (fields.empty()) return TokenStream{Group(Delimiter::Brace, {})};
  TokenStream bindings;
  bool named = std::holds_alternative<Ident>(fields.front().member);
  for (const ast::Field& field : fields) {
    if (!bindings.empty()) bindings.push(Punct(',', Spacing::Alone));
    if (std::holds_alternative<Ident>(field.member) != named) {
      throw std::logic_error("a field list mixes named and tuple fields");
    }
    if (const Ident* name = std::get_if<Ident>(&field.member)) {
      bindings.push(*name);
    } else {
      const ast::Index& index = std::get<ast::Index>(field.member);
      bindings.push(Ident("_" + std::to_string(index.index), index.span));
    }
  }
  return TokenStream{Group(named ? Delimiter::Brace : Delimiter::Parenthesis, std::move(bindings))};
}

TokenStream use_as_display(bool needed) {
  if (!needed) return {};
  return quote(kCallSite, "use quenix::__private::AsDisplay as _;");
}

TokenStream from_initializer(const ast::Field& from_field, const ast::Field* backtrace_field) {
  TokenStream source_value = type_is_option(*from_field.ty)
                                 ? quote(kCallSite, "::core::option::Option::Some(source)")
                                 : quote(kCallSite, "source");
  TokenStream backtrace_init;
  if (backtrace_field) {
    TokenTree member = member_tokens(backtrace_field->member);
    backtrace_init =
        type_is_option(*backtrace_field->ty)
            ? quote(kCallSite,
                    "#member: ::core::option::Option::Some(std::backtrace::Backtrace::capture()),",
                    {{"member", member}})
            : quote(kCallSite,
                    "#member: ::core::convert::From::from(std::backtrace::Backtrace::capture()),",
                    {{"member", member}});
  }
  return quote(kCallSite, "{ #member: #source_value, #backtrace_init }",
               {{"member", member_tokens(from_field.member)},
                {"source_value", source_value},
                {"backtrace_init", backtrace_init}});
}

}  // namespace quenix::expand

// ---------------------------------------------------------------------------
// Pieces of the generated implementations shared by structs and enums.

namespace quenix::expand {
namespace {

struct Header {
  syntax::Generics::Split generics;
  const Ident& ident;
};

TokenStream error_impl(const Header& header, const TokenStream& where_clause,
                       const TokenStream& source_method, const TokenStream& provide_method) {
  return quote(kCallSite, R"(
      #[allow(unused_qualifications)]
      #[automatically_derived]
      impl #impl_generics std::error::Error for #ident #ty_generics #where_clause {
          #source_method
          #provide_method
      }
  )",
               {{"impl_generics", header.generics.impl_generics},
                {"ident", header.ident},
                {"ty_generics", header.generics.ty_generics},
                {"where_clause", where_clause},
                {"source_method", source_method},
                {"provide_method", provide_method}});
}

TokenStream source_method(const TokenStream& body) {
  return quote(kCallSite, R"(
      fn source(&self) -> ::core::option::Option<&(dyn std::error::Error + 'static)> {
          use quenix::__private::AsDynError as _;
          #body
      }
  )",
               {{"body", body}});
}

TokenStream provide_method(const TokenStream& body) {
  return quote(kCallSite, R"(
      fn provide<'_request>(&'_request self, request: &mut std::error::Request<'_request>) {
          #body
      }
  )",
               {{"body", body}});
}

TokenStream from_impl(const Header& header, const TokenStream& from_type,
                      const TokenStream& constructor, const TokenStream& initializer) {
  return quote(kCallSite, R"(
      #[allow(unused_qualifications)]
      #[automatically_derived]
      impl #impl_generics ::core::convert::From<#from_type> for #ident #ty_generics #where_clause {
          #[allow(deprecated)]
          fn from(source: #from_type) -> Self {
              #constructor #initializer
          }
      }
  )",
               {{"impl_generics", header.generics.impl_generics},
                {"from_type", from_type},
                {"ident", header.ident},
                {"ty_generics", header.generics.ty_generics},
                {"where_clause", header.generics.where_clause},
                {"constructor", constructor},
                {"initializer", initializer}});
}

// `Self: Debug + Display` on the Error impl of an item with type parameters.
void insert_self_bounds(generics::InferredBounds& bounds, const syntax::Generics& generics) {
  if (!generics.has_type_params()) return;
  TokenStream self_type{Ident("Self", kCallSite)};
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

TokenStream error_bound() { return quote(kCallSite, "std::error::Error"); }
TokenStream static_error_bound() { return quote(kCallSite, "std::error::Error + 'static"); }

// `.as_ref()?` for an optional source, at the member's span.
TokenStream as_ref_for(const ast::Field& source) {
  if (!type_is_option(*source.ty)) return {};
  return quote(ast::member_span(source.member), ".as_ref()?");
}

TokenStream backtrace_provide_by_binding(bool optional) {
  if (optional) {
    return quote(kCallSite, R"(
        if let ::core::option::Option::Some(backtrace) = backtrace {
            request.provide_ref::<std::backtrace::Backtrace>(backtrace);
        }
    )");
  }
  return quote(kCallSite, "request.provide_ref::<std::backtrace::Backtrace>(backtrace);");
}

}  // namespace

// ---------------------------------------------------------------------------
// Structs.

TokenStream impl_struct(ast::Struct input) {
  Header header{input.generics->split_for_impl(), input.ident};
  generics::InferredBounds error_bounds;
  const attr::Attrs& attrs = input.attrs;

  TokenStream source;
  if (attrs.transparent) {
    const ast::Field& only = input.fields.front();
    if (only.contains_generic) error_bounds.insert(only.ty->tokens, error_bound());
    source =
        quote(attrs.transparent->span, "std::error::Error::source(self.#member.as_dyn_error())",
              {{"member", member_tokens(only.member)}});
  } else if (const ast::Field* field = input.source_field()) {
    if (field->contains_generic)
      error_bounds.insert(unoptional_type(*field->ty), static_error_bound());
    TokenStream access =
        quote(field->source_span(), "self.#member #as_ref .as_dyn_error()",
              {{"member", member_tokens(field->member)}, {"as_ref", as_ref_for(*field)}});
    source = quote(kCallSite, "::core::option::Option::Some(#access)", {{"access", access}});
  }

  TokenStream provide;
  if (const ast::Field* backtrace = input.backtrace_field()) {
    TokenStream backtrace_member{member_tokens(backtrace->member)};
    TokenStream backtrace_provide =
        type_is_option(*backtrace->ty)
            ? quote(kCallSite, R"(
                  if let ::core::option::Option::Some(backtrace) = &self.#member {
                      request.provide_ref::<std::backtrace::Backtrace>(backtrace);
                  }
              )",
                    {{"member", backtrace_member}})
            : quote(kCallSite, "request.provide_ref::<std::backtrace::Backtrace>(&self.#member);",
                    {{"member", backtrace_member}});
    TokenStream body;
    if (const ast::Field* source_field = input.source_field()) {
      Span span = ast::member_span(source_field->member);
      Hole member("member", member_tokens(source_field->member));
      Hole request("request", Ident("request", kCallSite));
      TokenStream source_provide =
          type_is_option(*source_field->ty)
              ? quote(span, R"(
                    if let ::core::option::Option::Some(source) = &self.#member {
                        source.quenix_provide(#request);
                    }
                )",
                      {member, request})
              : quote(span, "self.#member.quenix_provide(#request);", {member, request});
      bool same = ast::same_member(source_field->member, backtrace->member);
      body = quote(kCallSite,
                   "use quenix::__private::QuenixProvide as _; #source_provide #self_provide",
                   {{"source_provide", source_provide},
                    {"self_provide", same ? TokenStream{} : backtrace_provide}});
    } else {
      body = std::move(backtrace_provide);
    }
    provide = provide_method(body);
  }

  TokenStream display_impl;
  std::set<std::pair<std::size_t, attr::Trait>> pairs;
  TokenStream display_body;
  if (attrs.transparent) {
    pairs = {{0, attr::Trait::Display}};
    display_body = quote(kCallSite, "::core::fmt::Display::fmt(&self.#member, __formatter)",
                         {{"member", member_tokens(input.fields.front().member)}});
  } else if (attrs.display) {
    pairs = attrs.display->field_traits;
    display_body = quote(kCallSite, R"(
        #use_as_display
        #[allow(unused_variables, deprecated)]
        let Self #fields_pat = self;
        #display
    )",
                         {{"use_as_display", use_as_display(attrs.display->uses_display_adapter)},
                          {"fields_pat", fields_pat(input.fields)},
                          {"display", attr::render(*attrs.display)}});
  }
  if (attrs.transparent || attrs.display) {
    generics::InferredBounds display_bounds;
    insert_display_bounds(display_bounds, pairs, input.fields);
    display_impl =
        quote(kCallSite, R"(
        #[allow(unused_qualifications)]
        #[automatically_derived]
        impl #impl_generics ::core::fmt::Display for #ident #ty_generics #where_clause {
            #[allow(clippy::used_underscore_binding)]
            fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
                #body
            }
        }
    )",
              {{"impl_generics", header.generics.impl_generics},
               {"ident", header.ident},
               {"ty_generics", header.generics.ty_generics},
               {"where_clause", display_bounds.augment_where_clause(*input.generics).tokens()},
               {"body", display_body}});
  }

  TokenStream from;
  if (const ast::Field* from_field = input.from_field()) {
    from = from_impl(header, unoptional_type(*from_field->ty), TokenStream{input.ident},
                     from_initializer(*from_field, input.distinct_backtrace_field()));
  }

  insert_self_bounds(error_bounds, *input.generics);
  TokenStream out = error_impl(header, error_bounds.augment_where_clause(*input.generics).tokens(),
                               source.empty() ? TokenStream{} : source_method(source), provide);
  out.append(std::move(display_impl));
  out.append(std::move(from));
  return out;
}

// ---------------------------------------------------------------------------
// Enums.

namespace {

// `Enum::Variant`, each identifier with its own span.
TokenStream variant_path(const Ident& enum_ident, const ast::Variant& variant) {
  return quote(kCallSite, "#enum_ident::#variant_ident",
               {{"enum_ident", enum_ident}, {"variant_ident", variant.ident}});
}

TokenStream source_arm(const TokenStream& path, const ast::Variant& variant,
                       generics::InferredBounds& error_bounds) {
  if (variant.attrs.transparent) {
    const ast::Field& only = variant.fields.front();
    if (only.contains_generic) error_bounds.insert(only.ty->tokens, error_bound());
    TokenStream forward = quote(variant.attrs.transparent->span,
                                "std::error::Error::source(transparent.as_dyn_error())");
    return quote(kCallSite, "#path {#member: transparent} => #forward,",
                 {{"path", path}, {"member", member_tokens(only.member)}, {"forward", forward}});
  }
  if (const ast::Field* field = variant.source_field()) {
    if (field->contains_generic)
      error_bounds.insert(unoptional_type(*field->ty), static_error_bound());
    TokenStream call = quote(field->source_span(), ".as_dyn_error()");
    return quote(
        kCallSite,
        "#path {#member: source, ..} => ::core::option::Option::Some(source #as_ref #call),",
        {{"path", path},
         {"member", member_tokens(field->member)},
         {"as_ref", as_ref_for(*field)},
         {"call", call}});
  }
  return quote(kCallSite, "#path {..} => ::core::option::Option::None,", {{"path", path}});
}

// Asks the arm's `source` binding to provide, at the source member's span.
TokenStream source_provide_by_binding(const ast::Field& source) {
  Span span = ast::member_span(source.member);
  Hole binding("binding", Ident("source", kCallSite));
  Hole request("request", Ident("request", kCallSite));
  if (type_is_option(*source.ty)) {
    return quote(span, R"(
        if let ::core::option::Option::Some(source) = #binding {
            source.quenix_provide(#request);
        }
    )",
                 {binding, request});
  }
  return quote(span, "#binding.quenix_provide(#request);", {binding, request});
}

TokenStream provide_arm(const TokenStream& path, const ast::Variant& variant) {
  const ast::Field* backtrace = variant.backtrace_field();
  const ast::Field* source = variant.source_field();
  if (!backtrace) return quote(kCallSite, "#path {..} => {}", {{"path", path}});
  Hole backtrace_member("backtrace_member", member_tokens(backtrace->member));
  TokenStream self_provide = backtrace_provide_by_binding(type_is_option(*backtrace->ty));
  if (source && !backtrace->attrs.backtrace) {
    return quote(kCallSite, R"(
        #path {
            #backtrace_member: backtrace,
            #source_member: source,
            ..
        } => {
            use quenix::__private::QuenixProvide as _;
            #source_provide
            #self_provide
        }
    )",
                 {{"path", path},
                  backtrace_member,
                  {"source_member", member_tokens(source->member)},
                  {"source_provide", source_provide_by_binding(*source)},
                  {"self_provide", self_provide}});
  }
  if (source && ast::same_member(backtrace->member, source->member)) {
    return quote(
        kCallSite, R"(
        #path {#backtrace_member: source, ..} => {
            use quenix::__private::QuenixProvide as _;
            #source_provide
        }
    )",
        {{"path", path}, backtrace_member, {"source_provide", source_provide_by_binding(*source)}});
  }
  return quote(kCallSite, "#path {#backtrace_member: backtrace, ..} => { #self_provide }",
               {{"path", path}, backtrace_member, {"self_provide", self_provide}});
}

TokenStream enum_display_impl(const ast::Enum& input, const Header& header) {
  generics::InferredBounds display_bounds;
  bool uses_adapter = false;
  TokenStream arms;
  for (const ast::Variant& variant : input.variants) {
    const std::optional<attr::Display>& display = variant.attrs.display;
    if (display && display->uses_display_adapter) uses_adapter = true;
    TokenStream body;
    if (display) {
      insert_display_bounds(display_bounds, display->field_traits, variant.fields);
      body = attr::render(*display);
    } else {
      // Validation guarantees a transparent variant here, with one field.
      insert_display_bounds(display_bounds, {{0, attr::Trait::Display}}, variant.fields);
      const ast::Member& member = variant.fields.front().member;
      Ident binding = std::holds_alternative<Ident>(member)
                          ? std::get<Ident>(member)
                          : Ident("_" + std::to_string(std::get<ast::Index>(member).index),
                                  ast::member_span(member));
      body = quote(kCallSite, "::core::fmt::Display::fmt(#binding, __formatter)",
                   {{"binding", binding}});
    }
    quote_into(arms, kCallSite, "#path #fields_pat => #body,",
               {{"path", variant_path(input.ident, variant)},
                {"fields_pat", fields_pat(variant.fields)},
                {"body", body}});
  }
  TokenStream void_deref = input.variants.empty() ? quote(kCallSite, "*") : TokenStream{};
  return quote(kCallSite, R"(
      #[allow(unused_qualifications)]
      #[automatically_derived]
      impl #impl_generics ::core::fmt::Display for #ident #ty_generics #where_clause {
          fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
              #use_as_display
              #[allow(unused_variables, deprecated, clippy::used_underscore_binding)]
              match #void_deref self {
                  #arms
              }
          }
      }
  )",
               {{"impl_generics", header.generics.impl_generics},
                {"ident", header.ident},
                {"ty_generics", header.generics.ty_generics},
                {"where_clause", display_bounds.augment_where_clause(*input.generics).tokens()},
                {"use_as_display", use_as_display(uses_adapter)},
                {"void_deref", void_deref},
                {"arms", arms}});
}

}  // namespace

TokenStream impl_enum(ast::Enum input) {
  Header header{input.generics->split_for_impl(), input.ident};
  generics::InferredBounds error_bounds;

  TokenStream source;
  if (input.has_source()) {
    TokenStream arms;
    for (const ast::Variant& variant : input.variants) {
      arms.append(source_arm(variant_path(input.ident, variant), variant, error_bounds));
    }
    source = source_method(quote(kCallSite, R"(
        #[allow(deprecated)]
        match self {
            #arms
        }
    )",
                                 {{"arms", arms}}));
  }

  TokenStream provide;
  if (input.has_backtrace()) {
    TokenStream arms;
    for (const ast::Variant& variant : input.variants) {
      arms.append(provide_arm(variant_path(input.ident, variant), variant));
    }
    provide = provide_method(quote(kCallSite, R"(
        #[allow(deprecated)]
        match self {
            #arms
        }
    )",
                                   {{"arms", arms}}));
  }

  TokenStream display_impl;
  if (input.has_display()) display_impl = enum_display_impl(input, header);

  TokenStream from_impls;
  for (const ast::Variant& variant : input.variants) {
    if (const ast::Field* from_field = variant.from_field()) {
      from_impls.append(
          from_impl(header, unoptional_type(*from_field->ty), variant_path(input.ident, variant),
                    from_initializer(*from_field, variant.distinct_backtrace_field())));
    }
  }

  insert_self_bounds(error_bounds, *input.generics);
  TokenStream out = error_impl(header, error_bounds.augment_where_clause(*input.generics).tokens(),
                               source, provide);
  out.append(std::move(display_impl));
  out.append(std::move(from_impls));
  return out;
}

}  // namespace quenix::expand
