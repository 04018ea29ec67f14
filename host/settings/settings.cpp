// The settings record, its key table and the reader.
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

#include "host/files/files.h"
#include "host/settings/settings_internal.h"

const char* const sections[CFG_SECTIONS] = {"game", "keyboard", "gamepad", "display", "audio", "cards", "launcher"};
const char* const section_comments[CFG_SECTIONS] = {
    "Game startup",         "Keyboard bindings", "Gamepad bindings",
    "Window and rendering", "Speaker output",    "Memory cards",
    "Launcher settings and recent discs",
};
const char* const buttons[PC_USER_BUTTONS] = {"select", "l3",    "r3", "start",    "up",     "right", "down",  "left",
                                              "l2",     "r2",    "l1", "r1",       "triangle", "circle", "cross", "square"};
const char* const filters[2] = {"nearest", "linear"};
const char* const fits[3] = {"4:3", "integer", "stretch"};

#define CFG_AT(member) offsetof(PcUserConfig, member)
const PcConfigField fields[22] = {
    {0, "disc", CFG_DISC, CFG_AT(disc), 0, 0, 0},
    {0, "scale", CFG_INT, CFG_AT(scale), 1, 8, 2},
    {0, "fullscreen", CFG_BOOL, CFG_AT(fullscreen), 0, 0, 0},
    {0, "audio_latency", CFG_INT, CFG_AT(audio_latency), 20, 180, 0},
    {3, "monitor", CFG_INT, CFG_AT(monitor), 0, 2147483647, 0},
    {3, "filter", CFG_FILTER, CFG_AT(filter), 0, 0, 0},
    {3, "fit", CFG_FIT, CFG_AT(fit), 0, 0, 0},
    {3, "renderer", CFG_RENDERER, CFG_AT(renderer), 0, 0, 0},
    {4, "volume", CFG_INT, CFG_AT(volume), 0, 100, 100},
    {4, "mute", CFG_INT, CFG_AT(mute), 0, 1, 0},
    {5, "card1", CFG_PATH, CFG_AT(card1), 0, 0, 0},
    {5, "card2", CFG_INT, CFG_AT(card2), 0, 1, 0},
    {5, "card2_path", CFG_PATH, CFG_AT(card2_path), 0, 0, 0},
    {6, "skip", CFG_INT, CFG_AT(skip), 0, 1, 0},
    {6, "recent1", CFG_PATH, CFG_AT(recent[0]), 0, 0, 0},
    {6, "recent2", CFG_PATH, CFG_AT(recent[1]), 0, 0, 0},
    {6, "recent3", CFG_PATH, CFG_AT(recent[2]), 0, 0, 0},
    {6, "recent4", CFG_PATH, CFG_AT(recent[3]), 0, 0, 0},
    {6, "recent5", CFG_PATH, CFG_AT(recent[4]), 0, 0, 0},
    {6, "recent6", CFG_PATH, CFG_AT(recent[5]), 0, 0, 0},
    {6, "recent7", CFG_PATH, CFG_AT(recent[6]), 0, 0, 0},
    {6, "recent8", CFG_PATH, CFG_AT(recent[7]), 0, 0, 0},
};
#undef CFG_AT

const char config_template[] =
    "# Orvanta PC player settings; see docs/playing.md\n"
    "[game]\n"
    "# disc=/absolute/path/to/your/disc.chd\n"
    "scale=2\n"
    "fullscreen=false\n"
    "# audio_latency=67\n"
    "\n"
    "[keyboard]\n"
    "# cross=Z\n"
    "\n"
    "[gamepad]\n"
    "# cross=south\n"
    "\n"
    "[display]\n"
    "# monitor=0\n"
    "# filter=nearest\n"
    "# fit=4:3\n"
    "# renderer=auto\n"
    "\n"
    "[audio]\n"
    "# volume=100\n"
    "# mute=0\n"
    "\n"
    "[cards]\n"
    "# card1=\n"
    "# card2=0\n"
    "# card2_path=\n"
    "\n"
    "[launcher]\n"
    "# skip=0\n"
    "# recent1=\n"
    "# recent2=\n"
    "# recent3=\n"
    "# recent4=\n"
    "# recent5=\n"
    "# recent6=\n"
    "# recent7=\n"
    "# recent8=\n";

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

void warn(bool on, const char* path, unsigned number, const char* what) {
  if (!on) return;
  // A garbage key is the file's own bytes: they must not reach the terminal raw.
  std::fprintf(stderr, "pc_game: config %s:%u: invalid %s; using default\n", pc_user_printable(path).c_str(), number,
               pc_user_printable(what).c_str());
}

bool parse_int(const std::string& v, long* out) {
  if (v.empty() || v[0] < '0' || v[0] > '9') return false;
  for (char c : v)
    if (c < '0' || c > '9') return false;
  errno = 0;
  char* end = nullptr;
  long n = std::strtol(v.c_str(), &end, 10);
  if (errno == ERANGE || *end) return false;
  *out = n;
  return true;
}

int find_name(const char* const* names, int count, const std::string& v) {
  for (int i = 0; i < count; ++i)
    if (v == names[i]) return i;
  return -1;
}

void set_text(char* field, std::size_t cap, const std::string& v) {
  std::size_t n = v.size() < cap ? v.size() : cap - 1;
  std::memcpy(field, v.data(), n);
  field[n] = 0;
}

// Stores one value by its type; a refused one stores the default and warns.
void store_value(PcUserConfig* rec, const PcConfigField& f, const char* value, std::size_t vlen, bool prev_marker,
                 const char* path, unsigned number, bool on) {
  char* base = reinterpret_cast<char*>(rec) + f.offset;
  i32* num = reinterpret_cast<i32*>(base);
  std::string v(value, vlen);
  const char* key = f.key;
  switch (f.type) {
    case CFG_INT: {
      long n = 0;
      if (parse_int(v, &n) && n >= f.min && n <= f.max) {
        *num = static_cast<i32>(n);
      } else if (f.def < f.min && v == "0") {
        *num = 0;  // "use the back end's default" lies below the range
      } else {
        *num = f.def;
        warn(on, path, number, key);
      }
      break;
    }
    case CFG_BOOL:
      if (v == "true" || v == "1") {
        *num = 1;
      } else if (v == "false" || v == "0") {
        *num = 0;
      } else {
        *num = 0;
        warn(on, path, number, key);
      }
      break;
    case CFG_BINDING:
      if (v == "default") {
        base[0] = 0;
      } else if (v.empty() || v.size() >= PC_USER_BINDING) {
        base[0] = 0;
        warn(on, path, number, key);
      } else {
        set_text(base, PC_USER_BINDING, v);
      }
      {
        // Which binding this is, by its field's offset (no pointer leaves its array).
        const std::size_t off = f.offset;
        const std::size_t kb = offsetof(PcUserConfig, keyboard), gp = offsetof(PcUserConfig, gamepad);
        if (off >= kb && off < kb + sizeof rec->keyboard)
          rec->keyboard_line[(off - kb) / PC_USER_BINDING] = number;
        else if (off >= gp && off < gp + sizeof rec->gamepad)
          rec->gamepad_line[(off - gp) / PC_USER_BINDING] = number;
      }
      break;
    case CFG_FILTER:
    case CFG_FIT: {
      int i = f.type == CFG_FILTER ? find_name(filters, 2, v) : find_name(fits, 3, v);
      *num = i < 0 ? 0 : i;
      if (i < 0) warn(on, path, number, key);
      break;
    }
    case CFG_RENDERER:
      if (v.size() < PC_USER_RENDERER && pc_user_renderer_available(v.c_str())) {
        set_text(base, PC_USER_RENDERER, v);
      } else {
        set_text(base, PC_USER_RENDERER, "auto");
        warn(on, path, number, key);
      }
      break;
    case CFG_DISC:
      // Quotes mean quotes only after the marker line.
      if (vlen == 0 || !parse_path(value, vlen, prev_marker, path, base)) {
        base[0] = 0;
        warn(on, path, number, key);
      }
      break;
    case CFG_PATH:
      if (vlen != 0 && !parse_path(value, vlen, true, path, base)) {
        base[0] = 0;
        warn(on, path, number, key);
      } else if (vlen == 0) {
        base[0] = 0;
      }
      break;
  }
}

}  // namespace

// "/x", "\\x", or a drive letter, a colon and a separator ("C:x" is relative).
bool absolute(const char* path) {
  if (!path) return false;
  if (path[0] == '/' || path[0] == '\\') return true;
  const bool letter = (path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z');
  return letter && path[1] == ':' && (path[2] == '/' || path[2] == '\\');
}

void trim(const char* s, std::size_t len, std::size_t* start, std::size_t* end) {
  std::size_t a = 0, b = len;
  while (a < b && is_blank(s[a])) ++a;
  while (b > a && is_blank(s[b - 1])) --b;
  *start = a;
  *end = b;
}

bool path_needs_quotes(const char* value) {
  std::size_t n = std::strlen(value);
  if (n == 0) return false;
  if (is_blank(value[0]) || is_blank(value[n - 1])) return true;
  return std::strpbrk(value, "\r\n") != nullptr;
}

PcConfigField field_at(int index) {
  if (index >= 0 && index < 22) return fields[index];
  PcConfigField f{};
  if (index < 22 || index >= CFG_KEYS) return f;
  int b = (index - 22) % PC_USER_BUTTONS;
  bool pad = index >= 22 + PC_USER_BUTTONS;
  f.section = pad ? 2 : 1;
  f.key = buttons[b];
  f.type = CFG_BINDING;
  f.offset = (pad ? offsetof(PcUserConfig, gamepad) : offsetof(PcUserConfig, keyboard)) +
             static_cast<std::size_t>(b) * PC_USER_BINDING;
  return f;
}

bool value_text(const PcUserConfig* rec, const PcConfigField& f, std::string* out) {
  const char* base = reinterpret_cast<const char*>(rec) + f.offset;
  i32 n = 0;
  std::memcpy(&n, base, sizeof n);
  switch (f.type) {
    case CFG_INT:
      if (n != f.def && (n < f.min || n > f.max)) return false;
      *out = std::to_string(n);
      return true;
    case CFG_BOOL:
      if (n != 0 && n != 1) return false;
      *out = n ? "true" : "false";
      return true;
    case CFG_FILTER:
      if (n < 0 || n > 1) return false;
      *out = filters[n];
      return true;
    case CFG_FIT:
      if (n < 0 || n > 2) return false;
      *out = fits[n];
      return true;
    case CFG_RENDERER:
      if (!std::memchr(base, 0, PC_USER_RENDERER) || !pc_user_renderer_available(base)) return false;
      *out = base;
      return true;
    case CFG_BINDING:
      if (!std::memchr(base, 0, PC_USER_BINDING) || path_needs_quotes(base)) return false;
      *out = base[0] ? base : "default";
      return true;
    default:  // disc path, path
      if (!std::memchr(base, 0, PC_USER_PATH)) return false;
      *out = base;
      return true;
  }
}

bool parse_path(const char* value, std::size_t len, bool quotes, const char* settings_path, char* out) {
  std::string r;
  if (quotes && len > 0 && value[0] == '"') {
    std::size_t i = 1;
    bool closed = false;
    while (i < len) {
      char c = value[i];
      if (c == '"') {
        closed = true;
        ++i;
        break;
      }
      if (c == '\\') {
        if (i + 1 >= len) return false;
        switch (value[i + 1]) {
          case '"': r += '"'; break;
          case '\\': r += '\\'; break;
          case 'n': r += '\n'; break;
          case 'r': r += '\r'; break;
          case 't': r += '\t'; break;
          default: return false;
        }
        i += 2;
      } else {
        r += c;
        ++i;
      }
    }
    if (!closed || i != len) return false;
  } else {
    r.assign(value, len);
  }
  if (r.size() >= PC_USER_PATH) return false;
  if (r.empty()) {
    out[0] = 0;
    return true;
  }
  char resolved[PC_USER_PATH];
  if (pc_user_disc_path(settings_path, r.c_str(), resolved, sizeof resolved) != 0) return false;
  std::memcpy(out, resolved, std::strlen(resolved) + 1);
  return true;
}

void parse_line(ConfigParseState* st, const char* line, std::size_t len, unsigned number, const char* path,
                PcUserConfig* rec, bool on, ConfigLine* keep) {
  bool prev = st->marker;
  st->marker = false;
  if (keep) {
    keep->len = len;
    keep->prev_marker = prev;
    keep->key = -1;
    keep->counts = false;
  }
  std::size_t body = len;
  if (body > 0 && line[body - 1] == '\n') --body;
  bool long_ok = prev || st->section >= 3;  // display, audio, cards, launcher or unknown
  if (body > CFG_LINE_MAX || std::memchr(line, 0, len) || (body > CFG_LINE_SHORT && !long_ok)) {
    warn(on, path, number, "line (too long or contains NUL)");
    return;
  }
  std::size_t content = body;
  if (content > 0 && line[content - 1] == '\r') --content;
  std::size_t s = 0, e = 0;
  trim(line, content, &s, &e);
  std::size_t marker_len = std::strlen(CFG_MARKER);
  if (e - s == marker_len && std::memcmp(line + s, CFG_MARKER, marker_len) == 0) {
    st->marker = true;
    return;
  }
  if (s == e || line[s] == '#' || line[s] == ';') return;
  if (line[s] == '[') {
    st->section = CFG_SECTION_UNKNOWN;
    if (e - s >= 2 && line[e - 1] == ']') {
      int i = find_name(sections, CFG_SECTIONS, std::string(line + s + 1, e - s - 2));
      if (i >= 0) {
        st->section = i;
        if (keep) keep->counts = true;
        return;
      }
    }
    warn(on, path, number, "section");
    return;
  }
  const char* eq = static_cast<const char*>(std::memchr(line + s, '=', e - s));
  if (!eq) {
    warn(on, path, number, "line (expected key=value)");
    return;
  }
  if (keep) keep->counts = true;
  std::size_t q = static_cast<std::size_t>(eq - line);
  std::size_t ks = 0, ke = 0, vs = 0, ve = 0;
  trim(line + s, q - s, &ks, &ke);
  trim(line + q + 1, e - q - 1, &vs, &ve);
  std::string key(line + s + ks, ke - ks);
  vs += q + 1;
  ve += q + 1;
  int index = -1;
  for (int i = 0; i < CFG_KEYS; ++i) {
    PcConfigField f = field_at(i);
    if (f.section == st->section && key == f.key) {
      index = i;
      break;
    }
  }
  if (index < 0) {
    warn(on, path, number, key.c_str());
    return;
  }
  if (keep) {
    keep->key = index;
    keep->value_start = vs;
    keep->value_end = ve;
  }
  store_value(rec, field_at(index), line + vs, ve - vs, prev, path, number, on);
}

int read_config(std::FILE* f, const char* path, PcUserConfig* rec, ConfigKeep* keep) {
  ConfigParseState st;
  char* buf = nullptr;
  std::size_t cap = 0;
  unsigned number = 0;
  bool ending_known = false;
  if (keep) {
    for (int& k : keep->last_of_key) k = -1;
    for (int& k : keep->last_of_section) k = -1;
  }
  try {
    for (;;) {
      pc_ssize n = pc_win_getline(&buf, &cap, f);
      if (n < 0) break;
      std::size_t len = static_cast<std::size_t>(n);
      ++number;
      if (!keep) {
        parse_line(&st, buf, len, number, path, rec, true, nullptr);
        continue;
      }
      ConfigLine line;
      parse_line(&st, buf, len, number, path, rec, false, &line);
      line.bytes.assign(buf, len);
      if (!ending_known && len > 0 && buf[len - 1] == '\n') {
        ending_known = true;
        keep->line_end = len >= 2 && buf[len - 2] == '\r' ? "\r\n" : "\n";
      }
      int at = static_cast<int>(keep->lines.size());
      if (line.key >= 0) keep->last_of_key[line.key] = at;
      if (line.counts && st.section < CFG_SECTIONS) keep->last_of_section[st.section] = at;
      keep->lines.push_back(std::move(line));
    }
  } catch (const std::bad_alloc&) {
    std::free(buf);
    return -1;
  }
  std::free(buf);
  return std::ferror(f) || !std::feof(f) ? -1 : 0;
}

std::string pc_user_printable(const char* text) {
  std::string out;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    const bool c1 = p[0] == 0xC2 && p[1] >= 0x80 && p[1] <= 0x9F;  // U+0080..U+009F
    if (*p >= 0x20 && *p != 0x7F && *p != '\\' && !c1) {
      out += static_cast<char>(*p);
      continue;
    }
    const int n = c1 ? 2 : 1;
    for (int i = 0; i < n; ++i) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", p[i]);
      out += hex;
    }
    p += n - 1;
  }
  return out;
}

void pc_user_config_init(PcUserConfig* rec) {
  std::memset(rec, 0, sizeof *rec);
  rec->scale = 2;
  rec->volume = 100;
  std::memcpy(rec->renderer, "auto", 5);
}

int pc_user_config_parse(std::FILE* f, const char* path, PcUserConfig* rec) {
  return read_config(f, path, rec, nullptr);
}

const char* pc_user_button_name(int index) {
  return index >= 0 && index < PC_USER_BUTTONS ? buttons[index] : "";
}

namespace {

// The default text in a file created exclusively at path: EEXIST when a file
// appeared there meanwhile. 0; -1 with errno when the file cannot be made;
// -2 when writing it failed.
int create_config(const char* path) {
  std::FILE* out = pc_win_fopen(path, "wbx");
  if (!out) return -1;
  std::size_t n = sizeof config_template - 1;
  bool ok = std::fwrite(config_template, 1, n, out) == n && std::fflush(out) == 0 &&
            pc_win_fsync(pc_win_fileno(out)) == 0;
  ok = std::fclose(out) == 0 && ok;
  if (!ok) {
    pc_win_remove(path);  // made just now: leave no half-written file
    return -2;
  }
  return 0;
}

}  // namespace

int pc_user_config_load(const char* path, PcUserConfig* rec, int* created, char* msg, std::size_t size) {
  pc_user_config_init(rec);
  if (created) *created = 0;
  // A FIFO or device named as the settings file must not hang start-up.
  std::FILE* f = nullptr;
  int kind = pc_win_fopen_regular(path, &f);
  if (kind > 0) {
    std::snprintf(msg, size, "cannot read config %s: it is a folder, device or pipe, not a file", path);
    return -1;
  }
  if (!f && errno == ENOENT && !created) return 0;
  if (!f && errno == ENOENT) {
    if (pc_user_ensure_parent(path, msg, size) != 0) return -1;
    int made = create_config(path);
    if (made == 0) {
      *created = 1;
      return 0;
    }
    if (made == -2) {
      std::snprintf(msg, size, "cannot write config %s", path);
      return -1;
    }
    if (errno != EEXIST) {
      std::snprintf(msg, size, "cannot open config %s: %s", path, std::strerror(errno));
      return -1;
    }
    // Another process made it meanwhile: read theirs.
    if (pc_win_fopen_regular(path, &f) > 0) {
      std::snprintf(msg, size, "cannot read config %s: it is a folder, device or pipe, not a file", path);
      return -1;
    }
  }
  if (!f) {
    std::snprintf(msg, size, "cannot open config %s: %s", path, std::strerror(errno));
    return -1;
  }
  int r = read_config(f, path, rec, nullptr);
  if (std::fclose(f) != 0) r = -1;
  if (r != 0) {
    std::snprintf(msg, size, "cannot read config %s", path);
    return -1;
  }
  return 0;
}
