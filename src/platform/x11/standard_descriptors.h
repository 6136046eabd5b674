// Descriptors 0 to 2 belong to standard input, output and error. Started
// with one of them closed, the X connection would open on it, and whatever
// a library then writes to standard error (fontconfig's warnings) would go
// into the X protocol stream.
#pragma once

namespace korvix::x11 {

// Opens /dev/null on each of 0, 1 and 2 that is closed. Called by main
// before anything else opens a descriptor.
void OpenClosedStandardDescriptors();

}  // namespace korvix::x11
