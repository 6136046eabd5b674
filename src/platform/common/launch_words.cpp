/*
 * Compares one argument at a time with fixed spellings: the help and version words whole and in
 * lower case, the slash switches in either case.
 */
#include "platform/common/launch_words.h"

namespace korvix::common {

bool IsHelpRequest(std::string_view argument) {
  return argument == "--help" || argument == "-help" || argument == "-h";
}

bool IsVersionRequest(std::string_view argument) {
  return argument == "--version" || argument == "-version";
}

// For 'p', "/p" and "/P:12" match and "/print" does not.
bool IsSwitch(std::string_view argument, char letter) {
  return argument.size() >= 2 && argument[0] == '/' &&
         (argument[1] == letter || argument[1] == letter - 'a' + 'A') &&
         (argument.size() == 2 || argument[2] == ':');
}

}  // namespace korvix::common
