// A union is rejected with one error over the whole item, from its first
// token (the doc comment). The placeholder impls keep it an error type, so
// using it as one adds nothing.
use std::fmt;

/// Either view of four bytes.
#[derive(quenix::Error)]
#[repr(C)]
#[error("union {0}")]
pub union Bits {
    word: u32,
    bytes: [u8; 4],
}

impl fmt::Debug for Bits {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        f.write_str("Bits")
    }
}

fn main() {
    let bits = Bits { word: 1 };
    let error: &dyn std::error::Error = &bits;
    let _ = error.to_string();
    let _ = bits.to_string();
}
