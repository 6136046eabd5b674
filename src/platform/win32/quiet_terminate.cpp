// libstdc++ links in its verbose terminate handler, and with it the whole C++
// demangler (some 45 KB of a statically linked .scr), only to print the name
// of an uncaught exception on a console a screen saver never has. Defining
// the handler here keeps the library's copy out; the ending is the same.
#include <cstdlib>
#include <exception>

#if defined(__GLIBCXX__)
namespace __gnu_cxx {

void __verbose_terminate_handler() { std::abort(); }

}  // namespace __gnu_cxx
#endif
