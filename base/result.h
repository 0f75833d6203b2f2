// What a runtime operation answers: a value, or why there is none (by
// default the plain rejection text).
#pragma once
#include <optional>
#include <string>
#include <utility>

namespace kelvara {

template <class T, class E = std::string>
struct Result {
  std::optional<T> value;
  E error{};

  static Result ok(T v) { return Result{std::move(v), {}}; }
  static Result fail(E e) { return Result{std::nullopt, std::move(e)}; }

  explicit operator bool() const { return value.has_value(); }
  T& operator*() { return *value; }
  const T& operator*() const { return *value; }
  T* operator->() { return &*value; }
  const T* operator->() const { return &*value; }
};

// The value of an operation that answers only whether it worked.
struct Done {};

}  // namespace kelvara
