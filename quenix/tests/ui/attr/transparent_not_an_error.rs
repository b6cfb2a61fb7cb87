use quenix::Error;

#[derive(Debug, Error)]
#[error(transparent)]
pub struct Failed(u16);

fn assert_error<E: std::error::Error>() {}

fn main() {
    assert_error::<Failed>();
}
