// Lifetime parameters bring no Self bounds.
#[error("{name}")]
struct S<'a> {
    name: &'a str,
}
