// A source marked #[backtrace] is asked for the backtrace by the generated
// `provide`, so besides the source's own message there is one at the field.
// On a stable compiler `provide` itself is refused too.
use quenix::Error;

#[derive(Debug, Error)]
#[error("failed")]
pub struct Failed {
    #[source]
    #[backtrace]
    code: u16,
}

fn main() {}
