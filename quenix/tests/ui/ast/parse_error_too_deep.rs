// The syntax layer reads at most 256 levels of nesting (here the parentheses
// and 255 generic argument lists): deeper types are a parse error, which comes
// alone, without placeholder impls.
#[derive(quenix::Error)]
#[error("deep")]
pub struct Deep(
    Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<
    Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<
    Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<
    Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<
    Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<
    Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<
    Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<
    Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<
    Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<
    Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<
    Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<
    Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<
    Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<
    u8
    >>>>>>>>>>>>>>>>>>>>
    >>>>>>>>>>>>>>>>>>>>
    >>>>>>>>>>>>>>>>>>>>
    >>>>>>>>>>>>>>>>>>>>
    >>>>>>>>>>>>>>>>>>>>
    >>>>>>>>>>>>>>>>>>>>
    >>>>>>>>>>>>>>>>>>>>
    >>>>>>>>>>>>>>>>>>>>
    >>>>>>>>>>>>>>>>>>>>
    >>>>>>>>>>>>>>>>>>>>
    >>>>>>>>>>>>>>>>>>>>
    >>>>>>>>>>>>>>>>>>>>
    >>>>>>>>>>>>>>>>>>>>
);

fn main() {}
