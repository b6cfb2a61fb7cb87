use quenix::Error;

#[derive(Debug, Error)]
#[error("value {missing}")]
pub struct Failed {
    present: u8,
}

fn assert_error<E: std::error::Error>() {}

fn main() {
    assert_error::<Failed>();
}
