// core-error: the placeholder of a rejected item implements core's `Error`.
#[error("a")]
#[error("b")]
struct Twice;
