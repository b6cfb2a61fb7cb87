// A body that does not parse: the syntax error alone, no placeholders.
struct S(u8 u16);
