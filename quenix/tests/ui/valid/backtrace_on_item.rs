// `#[backtrace]` on the enum is reported before anything in its variants.
#[derive(quenix::Error, Debug)]
#[backtrace]
pub enum E {
    #[error("a")]
    A(#[source] std::io::Error, #[source] std::fmt::Error),
}

fn main() {
    let _: &dyn std::error::Error = &E::A(std::io::Error::other("x"), std::fmt::Error);
}
