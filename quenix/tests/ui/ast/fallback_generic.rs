// A rejected generic enum still implements Error and Display through the
// placeholders: the only error is the derive's own.
use std::fmt::Debug;

#[derive(quenix::Error, Debug)]
pub enum Rejected<'a, T: Debug + Clone = u8, const N: usize = 4>
where
    T: Send,
{
    #[error("borrowed {0}")]
    Borrowed(&'a str),
    #[error("values {0:?}")]
    Values([T; N]),
    #[error("two")]
    #[error("messages")]
    Twice,
}

fn takes_error<E: std::error::Error>(_: &E) {}

fn main() {
    let rejected: Rejected<'static> = Rejected::Borrowed("x");
    takes_error(&rejected);
    let _: &dyn std::error::Error = &Rejected::<'static, u16, 2>::Values([1, 2]);
    let _ = rejected.to_string();
}
