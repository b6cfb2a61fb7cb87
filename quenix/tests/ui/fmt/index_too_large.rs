use quenix::Error;

#[derive(Debug, Error)]
#[error("value {4294967296}")]
pub struct Failed(u8);

fn assert_error<E: std::error::Error>() {}

fn main() {
    assert_error::<Failed>();
}
