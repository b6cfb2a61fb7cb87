#[derive(quenix::Error, Debug)]
pub enum E {
    #[error("variant")]
    Named {
        #[error("field")]
        code: u8,
    },
}

fn main() {
    let _: &dyn std::error::Error = &E::Named { code: 1 };
}
