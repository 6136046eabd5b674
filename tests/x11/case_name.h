// A parameterised case's name from its description: "a TrueColor default"
// becomes "ATrueColorDefault".
#pragma once

#include <cctype>
#include <string>

namespace korvix::x11_testing {

inline std::string CaseName(const char* what) {
  std::string name;
  bool word_start = true;
  for (const char* c = what; *c != '\0'; ++c) {
    const auto letter = static_cast<unsigned char>(*c);
    if (!std::isalnum(letter)) {
      word_start = true;
      continue;
    }
    name += static_cast<char>(word_start ? std::toupper(letter) : letter);
    word_start = false;
  }
  return name.empty() ? "Unnamed" : name;
}

// The name generator for a table whose cases carry `what`.
struct ByWhat {
  template <typename Info>
  std::string operator()(const Info& info) const {
    return CaseName(info.param.what);
  }
};

}  // namespace korvix::x11_testing
