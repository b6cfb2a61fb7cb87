// A transparent unit variant has no field to forward to.
#[derive(quenix::Error, Debug)]
pub enum E {
    #[error(transparent)]
    Nothing,
}

fn main() {
    let _: &dyn std::error::Error = &E::Nothing;
}
