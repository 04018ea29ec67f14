// Windows has no application-menu entry to write: the program folder is all.
#include <cstdio>

#include "host/startup.h"

void pc_usage_host_lines(std::FILE* f) {
  std::fputs("Windows: [--data-root DIR] (default: beside pc_game.exe)\n", f);
  std::fputs("usage: pc_game --install-desktop | --uninstall-desktop (alone: the Linux app menu entry)\n", f);
}

int pc_desktop_install(const char*, char*, std::size_t) {
  std::fputs("pc_game: not needed on Windows\n", stdout);
  return 0;
}

int pc_desktop_uninstall(char*, std::size_t) {
  std::fputs("pc_game: not needed on Windows\n", stdout);
  return 0;
}
