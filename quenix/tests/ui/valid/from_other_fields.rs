use std::backtrace::Backtrace;

// A field beside the from field.
#[derive(quenix::Error, Debug)]
pub enum E {
    #[error("extra")]
    Extra(#[from] std::io::Error, u8),
}

// The marked backtrace is the from field itself, so an unmarked `Backtrace`
// beside it is one field too many.
#[derive(quenix::Error, Debug)]
pub enum F {
    #[error("extra")]
    Extra {
        #[from]
        #[backtrace]
        source: std::io::Error,
        backtrace: Backtrace,
    },
}

fn main() {
    let _: &dyn std::error::Error = &E::Extra(std::io::Error::other("x"), 1);
    let _: &dyn std::error::Error = &F::Extra { source: std::io::Error::other("x"), backtrace: Backtrace::disabled() };
}
