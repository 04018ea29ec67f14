// Reading the harness's input files (press files, pad phase traces) a line
// at a time, with their limits and messages.
#pragma once
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "harness/out_files.h"

// The next line of f into line, which holds max characters, a newline and
// the terminator; *number counts the lines. 1 with a line, 0 at the end, -1
// with "OPTION PATH: more than INT_MAX lines" or "OPTION PATH: line N is
// longer than MAX characters".
inline int pc_text_line(std::FILE* f, char* line, int max, int* number, const char* option, const char* path,
                        char* err, std::size_t errsz) {
  if (!std::fgets(line, max + 2, f)) return 0;
  if (*number == INT_MAX) {
    set_err(err, errsz, "%s %s: more than %d lines", option, path, INT_MAX);
    return -1;
  }
  ++*number;
  std::size_t n = std::strlen(line);
  if ((n == 0 || line[n - 1] != '\n') && std::fgetc(f) != EOF) {
    set_err(err, errsz, "%s %s: line %d is longer than %d characters", option, path, *number, max);
    return -1;
  }
  return 1;
}
