#pragma once
// The stored properties of a control in its window's data: keys matched
// without regard to case (held in lower case), values of a few kinds. A
// missing key reads as the default given; writing a default leaves it out.
#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "ui/drawing.h"

namespace lirko::ui {

class PropertyBag {
 public:
  using Value = std::variant<std::int32_t, bool, std::string, Font, PictureRef>;

  template <typename T>
  T Read(const std::string& name, const T& fallback) {
    reads.push_back(Key(name));
    auto it = values_.find(Key(name));
    if (it == values_.end()) return fallback;
    if (const T* v = std::get_if<T>(&it->second)) return *v;
    return fallback;
  }

  template <typename T>
  void Write(const std::string& name, const T& value, const T& fallback) {
    writes.push_back(Key(name));
    if (value == fallback) {
      values_.erase(Key(name));
      return;
    }
    values_[Key(name)] = value;
  }

  // Always stored, whatever the value.
  template <typename T>
  void Store(const std::string& name, const T& value) {
    writes.push_back(Key(name));
    values_[Key(name)] = value;
  }

  bool Has(const std::string& name) const { return values_.count(Key(name)) != 0; }
  // The keys in the order they were asked for or written.
  std::vector<std::string> reads;
  std::vector<std::string> writes;

  static std::string Key(const std::string& name);

 private:
  std::map<std::string, Value> values_;
};

}  // namespace lirko::ui
