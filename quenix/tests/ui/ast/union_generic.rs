// A generic union: the placeholders carry its generics (the default dropped,
// the bounds and the where clause kept) and compile.
use std::fmt;

#[derive(quenix::Error)]
pub union Slot<'a, T: Copy = u8>
where
    T: Send,
{
    value: T,
    borrowed: &'a u8,
}

impl<T: Copy + Send> fmt::Debug for Slot<'_, T> {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        f.write_str("Slot")
    }
}

fn main() {
    let slot: Slot<'static, u32> = Slot { value: 1 };
    let error: &dyn std::error::Error = &slot;
    let _ = error.to_string();
    let _: Box<dyn std::error::Error> = Box::new(Slot::<'static, u8> { borrowed: &0 });
}
