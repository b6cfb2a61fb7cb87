// A source must be `'static`; the type is underlined. Reported for a marked
// source and for a from field; a field merely named `source` is not examined
// by this rule (and is accepted here).
use std::error::Error;

#[derive(quenix::Error, Debug)]
pub enum Marked<'a> {
    #[error("borrowed")]
    Borrowed(#[source] &'a (dyn Error + 'static)),
}

#[derive(Debug)]
pub struct Wrapper<'a>(&'a str);

impl std::fmt::Display for Wrapper<'_> {
    fn fmt(&self, f: &mut std::fmt::Formatter) -> std::fmt::Result {
        f.write_str(self.0)
    }
}

impl Error for Wrapper<'_> {}

#[derive(quenix::Error, Debug)]
pub enum Converted<'a> {
    #[error("converted")]
    Wrapped(#[from] Option<Wrapper<'a>>),
}

#[derive(quenix::Error, Debug)]
pub enum Accepted {
    #[error("static")]
    Static(#[source] &'static (dyn Error + 'static)),
    #[error("boxed")]
    Boxed(#[source] Box<dyn Error + Send + 'static>),
}

fn main() {
    let _: &dyn Error = &Accepted::Static(&std::fmt::Error);
}
