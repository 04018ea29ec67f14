// The cue sheet subset a single-track Mode 2 image needs.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "console/cd/cd_image_internal.h"
#include "console/memory/ascii.h"

namespace {

constexpr std::size_t kLineMax = 1023;
constexpr std::size_t kTokenMax = 511;

void fail_msg(char* err, std::size_t size, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
void fail_msg(char* err, std::size_t size, const char* fmt, ...) {
  if (!err || size == 0) return;
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(err, size, fmt, ap);
  va_end(ap);
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_msf(const char* s) {
  return std::strlen(s) == 8 && is_digit(s[0]) && is_digit(s[1]) && s[2] == ':' && is_digit(s[3]) &&
         is_digit(s[4]) && s[5] == ':' && is_digit(s[6]) && is_digit(s[7]);
}

int too_long(char* token) {
  token[kTokenMax] = 0;
  return -2;
}

bool is_track_one(const char* s) { return std::strcmp(s, "01") == 0 || std::strcmp(s, "1") == 0; }

}  // namespace

int next_token(const char** cursor, char token[512]) {
  const char* p = *cursor;
  while (is_blank(*p)) ++p;
  if (!*p) {
    *cursor = p;
    token[0] = 0;
    return 0;
  }
  std::size_t n = 0;
  if (*p == '"') {
    ++p;
    while (*p && *p != '"') {
      if (n == kTokenMax) return too_long(token);
      token[n++] = *p++;
    }
    if (*p != '"') {
      token[n] = 0;
      return -1;
    }
    ++p;
  } else {
    while (*p && !is_blank(*p)) {
      if (n == kTokenMax) return too_long(token);
      token[n++] = *p++;
    }
  }
  token[n] = 0;
  *cursor = p;
  return 1;
}

int pc_cd_cue_parse(const char* text, char name[CD_CUE_NAME_SIZE], char* err, std::size_t err_size) {
  bool have_file = false, have_track = false, have_index = false;
  name[0] = 0;
  char line[kLineMax + 1];
  char cmd[512], a[512], b[512], extra[512];
  int line_no = 0;
  for (const char* p = text; *p;) {
    ++line_no;
    const char* end = std::strchr(p, '\n');
    std::size_t len = end ? static_cast<std::size_t>(end - p) : std::strlen(p);
    if (len > kLineMax) {
      fail_msg(err, err_size, "cue line %d: longer than %zu characters", line_no, kLineMax);
      return -1;
    }
    std::memcpy(line, p, len);
    while (len && (is_blank(line[len - 1]) || line[len - 1] == '\r' || line[len - 1] == '\n')) --len;
    line[len] = 0;
    p = end ? end + 1 : p + std::strlen(p);

    const char* cur = line;
    int r = next_token(&cur, cmd);
    if (r == 0) continue;
    if (r > 0 && ascii_iequal(cmd, "REM")) continue;
    // Up to three more tokens; a third only shows that there are too many.
    int ra = r > 0 ? next_token(&cur, a) : 0;
    int rb = ra > 0 ? next_token(&cur, b) : 0;
    int rx = rb > 0 ? next_token(&cur, extra) : 0;
    if (r < 0 || ra < 0 || rb < 0 || rx < 0) {
      fail_msg(err, err_size, "cue line %d: unterminated quote or a token that is too long", line_no);
      return -1;
    }
    const bool two = ra > 0 && rb > 0 && rx == 0;
    if (ascii_iequal(cmd, "FILE")) {
      if (have_file) {
        fail_msg(err, err_size, "cue line %d: a second FILE (only a single-file image is supported)", line_no);
        return -1;
      }
      if (!two) {
        fail_msg(err, err_size, "cue line %d: expected FILE \"name\" BINARY", line_no);
        return -1;
      }
      if (!ascii_iequal(b, "BINARY")) {
        fail_msg(err, err_size, "cue line %d: FILE type \"%s\" is not supported (only BINARY)", line_no, b);
        return -1;
      }
      if (!a[0]) {
        fail_msg(err, err_size, "cue line %d: FILE with an empty name", line_no);
        return -1;
      }
      std::memcpy(name, a, std::strlen(a) + 1);
      have_file = true;
    } else if (ascii_iequal(cmd, "TRACK")) {
      if (!have_file) {
        fail_msg(err, err_size, "cue line %d: TRACK before FILE", line_no);
        return -1;
      }
      if (have_track) {
        fail_msg(err, err_size, "cue line %d: a second TRACK (only a single-track image is supported)", line_no);
        return -1;
      }
      if (!two) {
        fail_msg(err, err_size, "cue line %d: expected TRACK 01 MODE2/2352", line_no);
        return -1;
      }
      if (!is_track_one(a)) {
        fail_msg(err, err_size, "cue line %d: TRACK number \"%s\" (only track 1 is supported)", line_no, a);
        return -1;
      }
      if (!ascii_iequal(b, "MODE2/2352")) {
        fail_msg(err, err_size, "cue line %d: track type \"%s\" is not supported (only MODE2/2352)", line_no, b);
        return -1;
      }
      have_track = true;
    } else if (ascii_iequal(cmd, "INDEX")) {
      if (!have_track) {
        fail_msg(err, err_size, "cue line %d: INDEX before TRACK", line_no);
        return -1;
      }
      if (have_index) {
        fail_msg(err, err_size, "cue line %d: a second INDEX (only INDEX 01 is supported)", line_no);
        return -1;
      }
      if (!two || !is_msf(b)) {
        fail_msg(err, err_size, "cue line %d: expected INDEX 01 mm:ss:ff", line_no);
        return -1;
      }
      if (!is_track_one(a)) {
        fail_msg(err, err_size, "cue line %d: INDEX \"%s\" is not supported (only INDEX 01)", line_no, a);
        return -1;
      }
      if (std::strcmp(b, "00:00:00") != 0) {
        fail_msg(err, err_size, "cue line %d: INDEX 01 at %s is not supported (the track starts at the first sector of the file: 00:00:00)", line_no, b);
        return -1;
      }
      have_index = true;
    } else {
      fail_msg(err, err_size, "cue line %d: unsupported command \"%s\"", line_no, cmd);
      return -1;
    }
  }
  const char* missing = !have_file ? "FILE" : !have_track ? "TRACK" : !have_index ? "INDEX 01" : nullptr;
  if (missing) {
    fail_msg(err, err_size, "cue: missing %s", missing);
    return -1;
  }
  return 0;
}
