#pragma once

#include <string>
#include <string_view>

namespace korvix {

// The argument text of a full command line: what follows the program's name
// (quoted or not) and the blanks after it.
std::string ArgumentsAfterProgramName(std::string_view command_line);

}  // namespace korvix
