// A JSON string of UTF-8 text, for the helper programs' one-line answers:
// the Win32 probe's (through json_output.h) and the X11 probe's.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace e2e {

inline std::string JsonString(std::string_view utf8) {
  std::string out = "\"";
  for (unsigned char ch : utf8) {
    switch (ch) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (ch < 0x20) {
          char buffer[8];
          std::snprintf(buffer, sizeof buffer, "\\u%04x", ch);
          out += buffer;
        } else {
          out += static_cast<char>(ch);
        }
    }
  }
  return out + "\"";
}

}  // namespace e2e
