/*
 * Cuts the program's name off a command line, at its closing quote or the first blank, and copies
 * what is left.
 */
#include "toolkit/command_line.h"

namespace korvix {

std::string ArgumentsAfterProgramName(std::string_view command_line) {
  std::size_t end = 0;
  if (!command_line.empty() && command_line.front() == '"') {
    const std::size_t closing = command_line.find('"', 1);
    // An unclosed quote makes the whole line the name, leaving no arguments.
    end = closing == std::string_view::npos ? command_line.size() : closing + 1;
  } else {
    end = command_line.find_first_of(" \t");
    if (end == std::string_view::npos) end = command_line.size();
  }
  const std::size_t arguments = command_line.find_first_not_of(" \t", end);
  if (arguments == std::string_view::npos) return {};
  return std::string(command_line.substr(arguments));
}

}  // namespace korvix
