//! What a plain report holds: its error, behind a trait object that also
//! gives the error's concrete type to downcasts, and the layers that
//! `context` and `Report::msg` make.
//!
//! A layer is a [`Layer`]: a message and the error it is about. Its type is
//! not generic, so that a downcast recognises it without knowing the
//! message's type and looks inside: at the message, then at the error.
//! The downcasts are generic, compiled only where they are used.

use crate::error::Error;
use alloc::boxed::Box;
use core::any::Any;
use core::fmt::{self, Debug, Display, Formatter};

/// The error of a plain report, as the report stores it.
///
/// An error boxed by the report itself, a layer among them, is its own
/// payload, so that its type stays known. A `Box<dyn Error + Send + Sync>`
/// made elsewhere is a [`Boxed`], whose contents' type is lost.
pub trait Payload: Send + Sync + 'static {
    fn error(&self) -> &(dyn Error + Send + Sync + 'static);
    fn error_mut(&mut self) -> &mut (dyn Error + Send + Sync + 'static);
    fn as_any(&self) -> &dyn Any;
    fn as_any_mut(&mut self) -> &mut dyn Any;
    fn into_any(self: Box<Self>) -> Box<dyn Any>;
    fn into_error(self: Box<Self>) -> Box<dyn Error + Send + Sync>;
}

impl<E: Error + Send + Sync + 'static> Payload for E {
    #[inline]
    fn error(&self) -> &(dyn Error + Send + Sync + 'static) {
        self
    }

    #[inline]
    fn error_mut(&mut self) -> &mut (dyn Error + Send + Sync + 'static) {
        self
    }

    #[inline]
    fn as_any(&self) -> &dyn Any {
        self
    }

    #[inline]
    fn as_any_mut(&mut self) -> &mut dyn Any {
        self
    }

    #[inline]
    fn into_any(self: Box<Self>) -> Box<dyn Any> {
        self
    }

    #[inline]
    fn into_error(self: Box<Self>) -> Box<dyn Error + Send + Sync> {
        self
    }
}

/// A boxed error of a type unknown here: `Report::boxed`.
pub struct Boxed(pub Box<dyn Error + Send + Sync>);

impl Payload for Boxed {
    #[inline]
    fn error(&self) -> &(dyn Error + Send + Sync + 'static) {
        &*self.0
    }

    #[inline]
    fn error_mut(&mut self) -> &mut (dyn Error + Send + Sync + 'static) {
        &mut *self.0
    }

    #[inline]
    fn as_any(&self) -> &dyn Any {
        self
    }

    #[inline]
    fn as_any_mut(&mut self) -> &mut dyn Any {
        self
    }

    #[inline]
    fn into_any(self: Box<Self>) -> Box<dyn Any> {
        self
    }

    #[inline]
    fn into_error(self: Box<Self>) -> Box<dyn Error + Send + Sync> {
        self.0
    }
}

/// A message of a report, and the error it is about, if any. It prints as
/// its message, and the error is its source.
pub struct Layer {
    message: Box<dyn Message>,
    source: Option<Box<dyn Payload>>,
}

/// A layer's message, with its concrete type for downcasts.
pub trait Message: Display + Send + Sync + 'static {
    fn as_any(&self) -> &dyn Any;
    fn as_any_mut(&mut self) -> &mut dyn Any;
    fn into_any(self: Box<Self>) -> Box<dyn Any>;
}

impl<M: Display + Send + Sync + 'static> Message for M {
    #[inline]
    fn as_any(&self) -> &dyn Any {
        self
    }

    #[inline]
    fn as_any_mut(&mut self) -> &mut dyn Any {
        self
    }

    #[inline]
    fn into_any(self: Box<Self>) -> Box<dyn Any> {
        self
    }
}

/// The payload of a layer with `message` over `source`.
#[inline]
pub(crate) fn layer(
    message: Box<dyn Message>,
    source: Option<Box<dyn Payload>>,
) -> Box<dyn Payload> {
    Box::new(Layer { message, source })
}

impl Display for Layer {
    #[inline]
    fn fmt(&self, f: &mut Formatter<'_>) -> fmt::Result {
        Display::fmt(&*self.message, f)
    }
}

/// `Context { message: "…", source: … }`, or `Message("…")` without a
/// source: the message in quotes, as it prints.
impl Debug for Layer {
    #[inline]
    fn fmt(&self, f: &mut Formatter<'_>) -> fmt::Result {
        let message = Quoted(&*self.message);
        match &self.source {
            Some(source) => f
                .debug_struct("Context")
                .field("message", &message)
                .field("source", &source.error())
                .finish(),
            None => f.debug_tuple("Message").field(&message).finish(),
        }
    }
}

struct Quoted<'a>(&'a dyn Display);

impl Debug for Quoted<'_> {
    #[inline]
    fn fmt(&self, f: &mut Formatter<'_>) -> fmt::Result {
        fmt::write(f, format_args!("\"{}\"", self.0))
    }
}

impl Error for Layer {
    #[inline]
    fn source(&self) -> Option<&(dyn Error + 'static)> {
        match &self.source {
            Some(source) => Some(source.error()),
            None => None,
        }
    }
}

/// The value of type `T` in `payload` or under its layers: the error the
/// report was made from, or a layer's message; the outermost one.
#[inline]
pub(crate) fn find<T: 'static>(payload: &dyn Payload) -> Option<&T> {
    let mut payload = payload;
    loop {
        let any = payload.as_any();
        if let Some(value) = any.downcast_ref::<T>() {
            return Some(value);
        }
        let layer = any.downcast_ref::<Layer>()?;
        if let Some(message) = (*layer.message).as_any().downcast_ref::<T>() {
            return Some(message);
        }
        payload = layer.source.as_deref()?;
    }
}

/// [`find`], mutably.
#[inline]
pub(crate) fn find_mut<T: 'static>(payload: &mut dyn Payload) -> Option<&mut T> {
    if payload.as_any().is::<T>() {
        return payload.as_any_mut().downcast_mut();
    }
    let layer = payload.as_any_mut().downcast_mut::<Layer>()?;
    if (*layer.message).as_any().is::<T>() {
        return (*layer.message).as_any_mut().downcast_mut();
    }
    find_mut(layer.source.as_deref_mut()?)
}

/// What [`find`] finds, taken out of `payload`, whose other parts are
/// dropped; `payload` itself when it holds no `T`.
#[inline]
pub(crate) fn take<T: 'static>(payload: Box<dyn Payload>) -> Result<T, Box<dyn Payload>> {
    if find::<T>(&*payload).is_none() {
        return Err(payload);
    }
    let mut payload = payload;
    loop {
        // Each step finds what `find` found: the value, or a layer above it.
        let any = match payload.into_any().downcast::<T>() {
            Ok(value) => return Ok(*value),
            Err(any) => any,
        };
        let Ok(layer) = any.downcast::<Layer>() else {
            unreachable!()
        };
        let Layer { message, source } = *layer;
        if let Ok(message) = message.into_any().downcast::<T>() {
            return Ok(*message);
        }
        let Some(source) = source else { unreachable!() };
        payload = source;
    }
}
