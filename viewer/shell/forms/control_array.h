// A control array: controls of one kind under one name, addressed by index from 0.
#pragma once

#include <QWidget>
#include <array>
#include <cstddef>

namespace viewer::forms {

template <typename T, std::size_t N>
class ControlArray {
 public:
  explicit ControlArray(QWidget* parent) : controls_(Make(parent, std::make_index_sequence<N>())) {}

  T& operator()(std::size_t index) { return *controls_.at(index); }
  const T& operator()(std::size_t index) const { return *controls_.at(index); }
  static constexpr std::size_t Count() { return N; }

 private:
  template <std::size_t... I>
  static std::array<T*, N> Make(QWidget* parent, std::index_sequence<I...>) {
    return {(static_cast<void>(I), new T(parent))...};
  }

  std::array<T*, N> controls_;  // owned by their parent widget
};

}  // namespace viewer::forms
