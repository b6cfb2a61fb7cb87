// An optional source.
#[error("x")]
struct S {
    source: Option<E>,
}
