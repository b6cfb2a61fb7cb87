//! Whether this crate's own rustc flags let a feature through, read from
//! `CARGO_ENCODED_RUSTFLAGS`. `tests/build_script.rs` includes this file too.

/// False when the flags (`CARGO_ENCODED_RUSTFLAGS`, separated by 0x1f) hold
/// `-Zallow-features=LIST` (or `-Z` then `allow-features=LIST`) whose last
/// occurrence leaves `feature` out: rustc then rejects it whatever the
/// channel.
pub fn allow_feature(flags: &[u8], feature: &[u8]) -> bool {
    // Byte by byte: the build script is compiled unoptimised on every cold
    // build, and std's split and pattern iterators would be compiled with it.
    let mut allowed = true;
    let mut after_z = false;
    let mut start = 0;
    while start <= flags.len() {
        let mut end = start;
        while end < flags.len() && flags[end] != 0x1f {
            end += 1;
        }
        let prefix: &[u8] = if after_z {
            b"allow-features="
        } else {
            b"-Zallow-features="
        };
        if begins(flags, start, end, prefix) {
            allowed = false;
            let mut at = start + prefix.len();
            while at <= end {
                let mut item = at;
                while item < end && flags[item] != b',' {
                    item += 1;
                }
                if item - at == feature.len() && begins(flags, at, item, feature) {
                    allowed = true;
                }
                at = item + 1;
            }
        }
        after_z = end - start == 2 && begins(flags, start, end, b"-Z");
        start = end + 1;
    }
    allowed
}

/// Whether `v[start..end]` begins with `prefix`.
fn begins(v: &[u8], start: usize, end: usize, prefix: &[u8]) -> bool {
    let mut i = 0;
    while i < prefix.len() {
        if start + i >= end || v[start + i] != prefix[i] {
            return false;
        }
        i += 1;
    }
    true
}
