//! Whether this crate's own rustc flags let a feature through, read from
//! `CARGO_ENCODED_RUSTFLAGS`. `tests/build_script.rs` includes this file too.

/// False when the flags (separated by 0x1f) hold `-Zallow-features=LIST`
/// (or `-Z` then `allow-features=LIST`) whose last occurrence leaves
/// `feature` out; rustc then rejects it whatever the channel.
pub fn allow_feature(flags: &str, feature: &str) -> bool {
    // Byte by byte: the build script is compiled unoptimised on every cold
    // build, and std's split and pattern iterators would be compiled with it.
    let f = flags.as_bytes();
    let mut allowed = true;
    let mut start = 0;
    let mut after_z = false;
    while start <= f.len() {
        let mut end = start;
        while end < f.len() && f[end] != 0x1f {
            end += 1;
        }
        let flag = &f[start..end];
        let list = if after_z {
            strip(flag, b"allow-features=")
        } else {
            strip(flag, b"-Zallow-features=")
        };
        if let Some(list) = list {
            allowed = listed(list, feature.as_bytes());
        }
        after_z = flag == b"-Z";
        start = end + 1;
    }
    allowed
}

/// `flag` without `prefix`, if it begins with it.
fn strip<'a>(flag: &'a [u8], prefix: &[u8]) -> Option<&'a [u8]> {
    if flag.len() >= prefix.len() && &flag[..prefix.len()] == prefix {
        Some(&flag[prefix.len()..])
    } else {
        None
    }
}

/// Whether `name` is an item of the comma-separated `list`.
fn listed(list: &[u8], name: &[u8]) -> bool {
    let mut start = 0;
    while start <= list.len() {
        let mut end = start;
        while end < list.len() && list[end] != b',' {
            end += 1;
        }
        if &list[start..end] == name {
            return true;
        }
        start = end + 1;
    }
    false
}
