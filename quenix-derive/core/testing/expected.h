// A value or the error that stands in for it, for the test library's
// fallible functions (the lexer, the output decoder).
#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <variant>

namespace quenix::test {

template <class T, class E = std::string>
class [[nodiscard]] Expected {
 public:
  Expected(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  Expected(E error) : v_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // Reading the value of a failure, or the error of a success, is a bug of
  // the test: it throws, and the test fails with the message.
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(value()); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  const E& error() const {
    if (ok()) throw std::logic_error("the error of a success was read");
    return std::get<1>(v_);
  }

 private:
  T& value() {
    if (!ok()) throw std::logic_error("the value of a failure was read");
    return std::get<0>(v_);
  }
  const T& value() const {
    if (!ok()) throw std::logic_error("the value of a failure was read");
    return std::get<0>(v_);
  }

  std::variant<T, E> v_;
};

}  // namespace quenix::test
