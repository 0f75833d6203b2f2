// What a document operation answers: a value, or the plain rejection text.
#pragma once
#include <optional>
#include <string>
#include <utility>

namespace kelvara::docs {

template <class T>
struct Result {
  std::optional<T> value;
  std::string error;

  static Result ok(T v) { return Result{std::move(v), {}}; }
  static Result fail(std::string text) { return Result{std::nullopt, std::move(text)}; }
};

}  // namespace kelvara::docs
