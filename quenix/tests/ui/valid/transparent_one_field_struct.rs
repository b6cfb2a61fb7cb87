// A transparent struct with two fields: reported at the attribute, before
// the faults of the fields (two sources, a source in a transparent struct).
#[derive(quenix::Error, Debug)]
#[error(transparent)]
pub struct S(#[source] std::io::Error, #[source] u8);

fn main() {
    let _: &dyn std::error::Error = &S(std::io::Error::other("x"), 1);
}
