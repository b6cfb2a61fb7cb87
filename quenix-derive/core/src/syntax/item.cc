// The derive input: a struct, enum or union with its fields and variants.
#include "grammar.h"

namespace quenix::syntax {
namespace {

inline constexpr Peek kStruct = Peek::keyword("struct");
inline constexpr Peek kEnum = Peek::keyword("enum");
inline constexpr Peek kUnion = Peek::keyword("union");

// EnumVariantDiscriminant → = Expression
// Also a field's default value, `= Expression` after its type (unstable,
// and rustc's parser takes it). The expression is stepped over.
bool parse_eq_expression(ParseStream& input) {
  // The caller has already seen a lone `=` here. The expression stops before the next `,`, which
  // stays for the list loop.
  input.take_punct();
  return skip_expression(input);
}

// StructField → OuterAttribute* Visibility? IDENTIFIER : Type
// TupleField → OuterAttribute* Visibility? Type
// Which one `named` says. Beyond the Reference, as rustc's parser takes
// them: `unsafe` before a named field's name, `= default` after the type.
bool parse_field(ParseStream& input, bool named) {
  Tree& tree = input.tree();
  Cursor start = input.cursor();
  Field field;
  if (!parse_outer_attributes(input, &field.attrs) || !parse_visibility(input)) return false;
  if (named) {
    if (input.peek(kUnsafe)) input.take_ident();
    const Token* name;
    if (!parse_name(input, &name)) return false;
    field.ident = tree.index(name);
    if (!input.parse_punct(":")) return false;
  }
  if (!parse_type(input, &field.type)) return false;
  if (peek_lone_eq(input) && !parse_eq_expression(input)) return false;
  field.tokens = extent_since(input, start);
  tree.fields.push(field);
  return true;
}

// EnumVariantStruct → { StructFields? }
// EnumVariantTuple → ( TupleFields? )
// StructFields → StructField ( , StructField )* ,?   (TupleFields alike)
// The same groups a struct or union holds its fields in.
bool parse_fields(ParseStream& input, FieldsKind kind, FieldList* out) {
  bool named = kind == FieldsKind::Named;
  Delimited group;
  if (!input.parse_group(named ? Delimiter::Brace : Delimiter::Parenthesis, &group)) return false;
  out->kind = kind;
  out->first = input.tree().fields.size();
  CommaList fields(group.content);
  while (fields.more()) {
    if (!parse_field(group.content, named) || !fields.comma()) return false;
  }
  out->count = fields.count();
  return true;
}

// EnumVariant →
//     OuterAttribute* Visibility?
//     IDENTIFIER ( EnumVariantTuple | EnumVariantStruct )? EnumVariantDiscriminant?
bool parse_variant(ParseStream& input) {
  Tree& tree = input.tree();
  Cursor start = input.cursor();
  Variant variant;
  if (!parse_outer_attributes(input, &variant.attrs)) return false;
  // The parser takes a visibility here; the compiler rejects it later.
  if (!parse_visibility(input)) return false;
  const Token* name;
  if (!parse_name(input, &name)) return false;
  variant.ident = tree.index(name);
  if (input.peek(kBrace) || input.peek(kParen)) {
    FieldsKind kind = input.peek(kBrace) ? FieldsKind::Named : FieldsKind::Unnamed;
    if (!parse_fields(input, kind, &variant.fields)) return false;
  } else {
    variant.fields.first = tree.fields.size();
  }
  if (peek_lone_eq(input) && !parse_eq_expression(input)) return false;
  variant.tokens = extent_since(input, start);
  tree.variants.push(variant);
  return true;
}

// StructStruct → struct IDENTIFIER GenericParams? WhereClause? ( { StructFields? } | ; )
// TupleStruct → struct IDENTIFIER GenericParams? ( TupleFields? ) WhereClause? ;
// What follows the generics: `{ … }`, `where … { … }`, `(…) where …;`,
// `where …;` or `;`.
bool parse_struct_body(ParseStream& input, DeriveInput& item) {
  // The place of the where clause depends on the form: before the braces of named fields, but
  // after the parentheses of a tuple struct. After a leading `where …` a `(` is therefore an
  // error.
  Lookahead1 lookahead(input);
  if (lookahead.peek(kWhere)) {
    if (!parse_where_clause(input, &item.generics.where_clause)) return false;
    // A fresh lookahead, so the error names only `{` and `;` and not the tokens tried before the
    // where clause.
    Lookahead1 after_where(input);
    if (after_where.peek(kBrace)) return parse_fields(input, FieldsKind::Named, &item.fields);
    if (after_where.peek(kSemi)) {
      input.take_punct();
      return true;
    }
    return after_where.error();
  }
  if (lookahead.peek(kParen)) {
    // A tuple struct needs the closing `;` even when it has no where clause, in which case
    // parse_where_clause() succeeds without consuming anything.
    return parse_fields(input, FieldsKind::Unnamed, &item.fields) &&
           parse_where_clause(input, &item.generics.where_clause) && input.parse_punct(";");
  }
  if (lookahead.peek(kBrace)) return parse_fields(input, FieldsKind::Named, &item.fields);
  if (lookahead.peek(kSemi)) {
    input.take_punct();
    return true;
  }
  return lookahead.error();
}

// Enumeration → enum IDENTIFIER GenericParams? WhereClause? { EnumVariants? }
// EnumVariants → EnumVariant ( , EnumVariant )* ,?
// What follows the generics: `where …`, then the variants in braces.
bool parse_enum_body(ParseStream& input, DeriveInput& item) {
  if (!parse_where_clause(input, &item.generics.where_clause)) return false;
  Delimited group;
  if (!input.parse_group(Delimiter::Brace, &group)) return false;
  item.first_variant = input.tree().variants.size();
  CommaList variants(group.content);
  while (variants.more()) {
    if (!parse_variant(group.content) || !variants.comma()) return false;
  }
  item.variant_count = variants.count();
  return true;
}

// Union → union IDENTIFIER GenericParams? WhereClause? { StructFields? }
// What follows the generics.
bool parse_union_body(ParseStream& input, DeriveInput& item) {
  return parse_where_clause(input, &item.generics.where_clause) &&
         parse_fields(input, FieldsKind::Named, &item.fields);
}

// Item → OuterAttribute* VisItem, the VisItem a Struct, an Enumeration or a
// Union: the items a derive is given.
bool parse_item(ParseStream& input, DeriveInput& item) {
  Tree& tree = input.tree();
  Cursor start = input.cursor();
  if (!parse_outer_attributes(input, &item.attrs) || !parse_visibility(input)) return false;
  Lookahead1 lookahead(input);
  if (lookahead.peek(kStruct)) {
    item.kind = DeriveInput::Kind::Struct;
  } else if (lookahead.peek(kEnum)) {
    item.kind = DeriveInput::Kind::Enum;
  } else if (lookahead.peek(kUnion)) {
    item.kind = DeriveInput::Kind::Union;
  } else {
    return lookahead.error();
  }
  input.take_ident();
  const Token* name;
  if (!parse_name(input, &name)) return false;
  item.ident = tree.index(name);
  // Has to run before the body: it resets `item.generics`, and the body parser stores the where
  // clause in there.
  if (!parse_generics(input, &item.generics)) return false;
  // Gives enums and unit structs a valid start as well; parse_fields() sets it again for a body
  // with fields.
  item.fields.first = tree.fields.size();
  bool body = item.kind == DeriveInput::Kind::Struct ? parse_struct_body(input, item)
              : item.kind == DeriveInput::Kind::Enum ? parse_enum_body(input, item)
                                                     : parse_union_body(input, item);
  if (!body) return false;
  item.tokens = extent_since(input, start);
  return true;
}

}  // namespace

bool parse_derive_input(Tree& tree, DeriveInput* out) {
  *out = DeriveInput();
  ParseStream input = tree.stream();
  // Tokens left after the item are an error. The result holds indices into `tree`, so it is of use
  // only together with that tree, and after a failure it may be partly filled.
  return parse_item(input, *out) && input.expect_empty();
}

}  // namespace quenix::syntax
