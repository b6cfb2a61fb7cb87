// `#[from]` on the struct itself is reported first, although the fields are
// wrong too (a from field beside another field).
use std::io;

#[derive(quenix::Error, Debug)]
#[error("failed")]
#[from]
pub struct S {
    #[from]
    io: io::Error,
    code: u8,
}

fn main() {
    let _: &dyn std::error::Error = &S { io: io::Error::other("x"), code: 1 };
}
