// Two variants converting from the same type: reported over the whole from
// field of the later variant.
#[derive(quenix::Error, Debug)]
pub enum E {
    #[error("a")]
    A(#[from] std::io::Error),
    #[error("b")]
    B(u8),
    #[error("c")]
    C {
        #[from]
        source: std::io::Error,
    },
}

fn main() {
    let _: &dyn std::error::Error = &E::B(1);
}
