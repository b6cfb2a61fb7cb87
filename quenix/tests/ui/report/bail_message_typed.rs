use quenix::{bail, Error, Report};

#[derive(Debug, Error)]
#[error("port {0} is reserved")]
struct Reserved(u16);

fn check(port: u16) -> Result<u16, Report<Reserved>> {
    if port < 1024 {
        bail!("port {port} is reserved");
    }
    Ok(port)
}

fn main() {
    let _ = check(80);
}
