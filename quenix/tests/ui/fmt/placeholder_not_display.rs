// A placeholder's field must be `Display` (or a path): said at the message,
// for a variant's field, a borrowed slice, and a type that only derefs to a
// `Display` type, which is not looked through.
use quenix::Error;

#[derive(Debug)]
pub struct Name(String);

impl std::ops::Deref for Name {
    type Target = String;

    fn deref(&self) -> &String {
        &self.0
    }
}

#[derive(Debug, Error)]
pub enum Failed<'a> {
    #[error("bad bytes {bytes}")]
    Bytes { bytes: &'a [u8] },
    #[error("unknown user {0}")]
    User(Name),
}

fn main() {}
