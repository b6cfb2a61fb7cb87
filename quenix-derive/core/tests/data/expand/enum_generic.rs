// Bounds for a generic enum: error bounds in variant order, display bounds
// apart from them.
enum E<T> {
    #[error(transparent)]
    A(T),
    #[error("{0:?}")]
    B(#[source] Option<T>),
}
