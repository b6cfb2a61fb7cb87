/// Unions are rejected over the whole item, doc comment included.
#[error("x")]
union U {
    a: u8,
    b: u16,
}
