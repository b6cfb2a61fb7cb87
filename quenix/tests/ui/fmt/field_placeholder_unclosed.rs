use quenix::Error;

#[derive(Debug, Error)]
#[error("value {x")]
pub struct Failed {
    x: u8,
}

fn assert_error<E: std::error::Error>() {}

fn main() {
    assert_error::<Failed>();
}
