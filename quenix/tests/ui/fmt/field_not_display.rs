use quenix::Error;

#[derive(Debug, Error)]
#[error("value {0}")]
pub struct Failed(Vec<u8>);

fn assert_error<E: std::error::Error>() {}

fn main() {
    assert_error::<Failed>();
}
