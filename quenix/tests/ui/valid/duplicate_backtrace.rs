use std::backtrace::Backtrace;

#[derive(quenix::Error, Debug)]
pub enum E {
    #[error("two")]
    Two(#[backtrace] Backtrace, #[backtrace] Option<Backtrace>),
}

fn main() {
    let _: &dyn std::error::Error = &E::Two(Backtrace::disabled(), None);
}
