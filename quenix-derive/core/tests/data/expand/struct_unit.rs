// A unit struct and a plain message.
#[error("plain text")]
struct S;
