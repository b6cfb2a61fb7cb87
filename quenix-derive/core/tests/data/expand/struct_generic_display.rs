// Bounds from the placeholders, in trait order; a user where clause with a
// trailing comma.
#[error("{0:?} and {0} of {1:x}")]
struct E<T, U>(T, Box<U>, T::Err)
where
    T: Clone + std::str::FromStr,;
