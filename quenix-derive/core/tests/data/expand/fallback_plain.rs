// Rejected without generics.
#[error("a")]
#[error("b")]
struct S;
