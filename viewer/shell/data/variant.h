// The value of one field: null, a number, a text or a run of bytes, as the data controls hand
// them to the screens.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace viewer {

class Variant {
 public:
  using Bytes = std::vector<std::uint8_t>;

  Variant() = default;  // null
  Variant(double number) : value_(number) {}
  Variant(std::string text) : value_(std::move(text)) {}
  Variant(const char* text) : value_(std::string(text)) {}
  Variant(Bytes bytes) : value_(std::move(bytes)) {}

  bool IsNull() const { return std::holds_alternative<std::monostate>(value_); }
  bool IsNumber() const { return std::holds_alternative<double>(value_); }
  bool IsText() const { return std::holds_alternative<std::string>(value_); }
  bool IsBytes() const { return std::holds_alternative<Bytes>(value_); }

  // Each accessor requires the matching kind (std::bad_variant_access otherwise).
  double Number() const { return std::get<double>(value_); }
  const std::string& Text() const { return std::get<std::string>(value_); }
  const Bytes& GetBytes() const { return std::get<Bytes>(value_); }

  bool operator==(const Variant&) const = default;

 private:
  std::variant<std::monostate, double, std::string, Bytes> value_;
};

}  // namespace viewer
