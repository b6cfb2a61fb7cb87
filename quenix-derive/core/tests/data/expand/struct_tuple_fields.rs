// Tuple placeholders and explicit arguments with the dot shorthand.
#[error("{0} and {1:?}: {}", .1.len())]
struct S(String, Vec<u8>);
