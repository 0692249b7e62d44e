#pragma once
// Profile values in memory, keyed without case. Each write is recorded so
// tests can check what was written and in which order.
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "core/helpers.h"
#include "platform/profile.h"

namespace lirko::testing {

class FakeProfileFiles : public ProfileFiles {
 public:
  struct Write {
    std::string file, section, key, value;
  };

  std::string Read(const std::string& file, const std::string& section, const std::string& key,
                   std::size_t bufferSize) override {
    auto it = values_.find(Key(file, section, key));
    if (it == values_.end() || bufferSize == 0) return {};
    return it->second.substr(0, bufferSize - 1);
  }

  std::uint32_t Write(const std::string& file, const std::string& section, const std::string& key,
                      const std::string& value) override {
    if (failWith != 0) return failWith;
    writes.push_back({file, section, key, value});
    values_[Key(file, section, key)] = value;
    return 0;
  }

  void Set(const std::string& file, const std::string& section, const std::string& key, const std::string& value) {
    values_[Key(file, section, key)] = value;
  }
  bool Has(const std::string& file, const std::string& section, const std::string& key) const {
    return values_.count(Key(file, section, key)) != 0;
  }
  std::string Get(const std::string& file, const std::string& section, const std::string& key) const {
    auto it = values_.find(Key(file, section, key));
    return it == values_.end() ? std::string() : it->second;
  }

  std::uint32_t failWith = 0;
  std::vector<struct Write> writes;

 private:
  static std::tuple<std::string, std::string, std::string> Key(const std::string& f, const std::string& s,
                                                               const std::string& k) {
    return {ToUpper(f), ToUpper(s), ToUpper(k)};
  }
  std::map<std::tuple<std::string, std::string, std::string>, std::string> values_;
};

}  // namespace lirko::testing
