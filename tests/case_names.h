// Names for the cases of parameterised tests. Each case type prints itself
// (a PrintTo beside it, found by argument-dependent lookup), so that what
// `ctest -N` shows after "GetParam() =" is that text and not the case's raw
// bytes, which hold pointers and change from build to build. Its test name
// is the same text cut down to what a test name may hold.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>
#include <vector>

namespace korvix::testing {

// Letters and digits kept (a name of digits alone would be taken by ctest
// for a case's index and replaced, so callers prefix those), every other run of characters one
// underscore; a minus sign before a digit is "minus", so that -1 and 1 stay apart.
inline std::string TestNameOf(std::string_view text) {
  std::string name;
  bool gap = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const bool minus =
        c == '-' && i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1]));
    if (!std::isalnum(c) && !minus) {
      gap = true;
      continue;
    }
    if (gap && !name.empty()) name += '_';
    gap = false;
    if (minus) {
      name += "minus";
    } else {
      name += static_cast<char>(c);
    }
  }
  return name.empty() ? "empty" : name;
}

// Command-line words as one line, a space between each two.
inline std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
  return text;
}

// A command line as a test name: "/p:1234" -> "slash_p_colon_1234",
// "--window-id 77" -> "dash_dash_window_id_77"; the switches' marks are
// what tell cases apart.
inline std::string CommandLineName(std::string_view arguments) {
  if (arguments.empty()) return "empty";
  std::string name;
  auto add = [&name](std::string_view part) {
    if (part.empty()) return;
    if (!name.empty()) name += '_';
    name += part;
  };
  std::string word;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const auto c = static_cast<unsigned char>(arguments[i]);
    if (std::isalnum(c)) {
      word += static_cast<char>(c);
      continue;
    }
    add(word);
    // A hyphen inside a word ("-window-id", "DP-2") only separates.
    const bool inside = !word.empty() && i + 1 < arguments.size() &&
                        std::isalnum(static_cast<unsigned char>(arguments[i + 1]));
    word.clear();
    switch (c) {
      case '/':
        add("slash");
        break;
      case ':':
        add("colon");
        break;
      case '=':
        add("is");
        break;
      case '+':
        add("plus");
        break;
      case '-':
        if (!inside) add("dash");
        break;
    }
  }
  add(word);
  return name;
}

// The name generator of INSTANTIATE_TEST_SUITE_P: a case is named by how
// it prints.
struct PrintedCaseName {
  template <typename Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return TestNameOf(::testing::PrintToString(info.param));
  }
};

}  // namespace korvix::testing
