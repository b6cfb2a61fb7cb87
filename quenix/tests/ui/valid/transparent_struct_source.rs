#[derive(quenix::Error, Debug)]
#[error(transparent)]
pub struct S(#[source] std::io::Error);

fn main() {
    let _: &dyn std::error::Error = &S(std::io::Error::other("x"));
}
