use quenix::Error;

#[derive(Debug, Error)]
#[error("failed")]
pub struct Failed {
    #[backtrace = true]
    trace: std::backtrace::Backtrace,
}

fn assert_error<E: std::error::Error>() {}

fn main() {
    assert_error::<Failed>();
}
