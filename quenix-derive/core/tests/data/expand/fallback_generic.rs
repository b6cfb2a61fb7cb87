// Rejected (two display attributes): one compile error, then placeholders
// with the generics split for an impl header.
#[error("a")]
#[error("b")]
struct S<'a, T: Clone = u8>
where
    T: Send,
{
    t: &'a T,
}
