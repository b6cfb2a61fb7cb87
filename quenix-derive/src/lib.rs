//! The proc-macro half of `quenix`: `#[derive(Error)]`. The derive itself is
//! C++ (`core/`); this crate only hands it the compiler's tokens and hands the
//! result back. Use it through the `quenix` crate.

extern crate proc_macro;

mod bridge;

use proc_macro::TokenStream;

#[proc_macro_derive(Error, attributes(backtrace, error, from, source))]
pub fn derive_error(input: TokenStream) -> TokenStream {
    bridge::derive_error(input)
}
