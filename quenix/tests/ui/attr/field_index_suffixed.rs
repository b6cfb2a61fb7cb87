use quenix::Error;

#[derive(Debug, Error)]
#[error("code {}", .0u8)]
pub struct Failed(u8);

fn assert_error<E: std::error::Error>() {}

fn main() {
    assert_error::<Failed>();
}
