// From an optional field of a tuple struct.
#[error("x")]
struct S(#[from] Option<E>);
