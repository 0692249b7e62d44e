#pragma once
// Test names from a case's description: GoogleTest takes letters, digits
// and underscores only.
#include <cctype>
#include <string>

namespace lirko::testing {

struct CaseName {
  template <typename Info>
  std::string operator()(const Info& info) const {
    std::string name = info.param.name;
    for (char& c : name) {
      if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
  }
};

}  // namespace lirko::testing
