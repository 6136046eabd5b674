// korvix in a browser page: the page loads the program, main starts the
// saver, and from then on the page's events and animation frames run it.
// An entry point: the one file of this layer that knows the shell.
#include "platform/web/web_toolkit.h"
#include "shell/saver.h"

int main() {
  // Both live as long as the page: main returns while the race runs.
  static korvix::web::WebToolkit toolkit;
  static korvix::Saver saver(toolkit.ports());
  saver.Run();
  return 0;
}
