#include "harness/press.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/kernel/hooks.h"
#include "harness/out_files.h"
#include "harness/text_lines.h"
#include "host/files/files.h"

namespace {

struct Button {
  const char* name;
  u16 mask;
};
// Also the order of the names in event texts.
constexpr Button buttons[] = {
    {"SELECT", PAD_SELECT}, {"START", PAD_START}, {"UP", PAD_UP},         {"RIGHT", PAD_RIGHT},
    {"DOWN", PAD_DOWN},     {"LEFT", PAD_LEFT},   {"L1", PAD_L1},         {"L2", PAD_L2},
    {"R1", PAD_R1},         {"R2", PAD_R2},       {"TRIANGLE", PAD_TRIANGLE}, {"CIRCLE", PAD_CIRCLE},
    {"CROSS", PAD_CROSS},   {"SQUARE", PAD_SQUARE},
};
constexpr const char* kNames = "SELECT START UP RIGHT DOWN LEFT L1 L2 R1 R2 TRIANGLE CIRCLE CROSS SQUARE";

struct Script {
  PcPadPress* presses;
  u32 count;
  u32 capacity;
  u32 first_unreleased;
  u32 fired;
  u32 released;
  u16 previous;
  PcPadEvent* events;
  u32 nevents;
  u32 event_capacity;
};
Script s;

bool grow_presses() {
  if (s.count < s.capacity) return true;
  u32 cap = s.capacity ? s.capacity * 2 : 256;
  if (cap > PC_PRESS_MAX) cap = PC_PRESS_MAX;
  auto* p = static_cast<PcPadPress*>(std::realloc(s.presses, sizeof(PcPadPress) * cap));
  if (!p) return false;
  s.presses = p;
  s.capacity = cap;
  return true;
}

void note_event(u32 index, u32 kind) {
  if (s.nevents == s.event_capacity) {
    u32 cap = s.event_capacity ? s.event_capacity * 2 : 16;
    auto* e = static_cast<PcPadEvent*>(std::realloc(s.events, sizeof(PcPadEvent) * cap));
    if (!e) return;
    s.events = e;
    s.event_capacity = cap;
  }
  const PcPadPress& p = s.presses[index];
  PcPadEvent& e = s.events[s.nevents++];
  e = PcPadEvent{};
  e.number = index + 1;
  e.kind = kind;
  e.mask = p.mask;
  e.hold = p.hold;
  if (p.moment.kind == PC_MOMENT_CD)
    std::snprintf(e.moment, sizeof e.moment, "cd:%u+%u", p.moment.cd, p.moment.after);
  else
    std::snprintf(e.moment, sizeof e.moment, "pass:%u", p.moment.pass);
  std::size_t n = 0;
  for (const Button& b : buttons) {
    if (!(p.mask & b.mask)) continue;
    std::size_t len = std::strlen(b.name);
    if (n + (n ? 1 : 0) + len >= sizeof e.buttons) break;
    if (n) e.buttons[n++] = '+';
    std::memcpy(e.buttons + n, b.name, len);
    n += len;
  }
  e.buttons[n] = 0;
}

// The button list (text before any ',') and the hold after it.
int parse_buttons(const char* text, u16* mask, u32* hold, char* err, std::size_t errsz) {
  const char* comma = std::strchr(text, ',');
  std::size_t list_len = comma ? static_cast<std::size_t>(comma - text) : std::strlen(text);
  if (list_len == 0) {
    set_err(err, errsz, "--press: no button: %s", text);
    return -1;
  }
  u16 m = 0;
  std::size_t pos = 0;
  for (;;) {
    std::size_t end = pos;
    while (end < list_len && text[end] != '+') end++;
    if (end == pos && pos == list_len && pos > 0) {
      set_err(err, errsz, "--press: a button name is missing after '+': %s", text);
      return -1;
    }
    u16 b = pc_pad_button_from_name(text + pos, end - pos);
    if (!b) {
      set_err(err, errsz, "--press: not a button name (%s): %s", kNames, text);
      return -1;
    }
    m = static_cast<u16>(m | b);
    if (end == list_len) break;
    pos = end + 1;
  }
  u32 h = PC_PRESS_HOLD_DEFAULT;
  if (comma) {
    const char* p = comma + 1;
    if (!*p) {
      set_err(err, errsz, "--press: no hold after ',': %s", text);
      return -1;
    }
    u32 v = 0;
    for (; *p; p++) {
      if (*p < '0' || *p > '9' || v > PC_PRESS_HOLD_MAX) {
        v = 0;
        break;
      }
      v = v * 10 + static_cast<u32>(*p - '0');
    }
    if (v == 0 || v > PC_PRESS_HOLD_MAX) {
      set_err(err, errsz, "--press: the hold is not a count in 1..1000000 passes: %s", text);
      return -1;
    }
    h = v;
  }
  *mask = m;
  *hold = h;
  return 0;
}

int append(const PcMoment& m, u16 mask, u32 hold, char* err, std::size_t errsz) {
  if (s.count >= PC_PRESS_MAX) {
    set_err(err, errsz, "--press: more than %s presses", "200000");
    return -1;
  }
  if (!grow_presses()) {
    set_err(err, errsz, "--press: %s", "out of memory");
    return -1;
  }
  PcPadPress& p = s.presses[s.count];
  p = PcPadPress{};
  p.moment = m;
  p.mask = mask;
  p.hold = hold;
  s.count++;
  return 0;
}

bool blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

u16 pc_pad_button_from_name(const char* name, std::size_t len) {
  for (const Button& b : buttons)
    if (std::strlen(b.name) == len && std::memcmp(b.name, name, len) == 0) return b.mask;
  return 0;
}

int pc_pad_script_add(const char* moment, const char* text, char* err, std::size_t errsz) {
  if (s.count >= PC_PRESS_MAX) {
    set_err(err, errsz, "--press: more than %s presses", "200000");
    return -1;
  }
  PcMoment m;
  char merr[200];
  if (pc_moment_parse(moment, &m, merr, sizeof merr) != 0) {
    set_err(err, errsz, "--press: %s", merr);
    return -1;
  }
  u16 mask;
  u32 hold;
  if (parse_buttons(text ? text : "", &mask, &hold, err, errsz) != 0) return -1;
  return append(m, mask, hold, err, errsz);
}

int pc_pad_script_add_pass(u32 pass, u16 mask, u32 hold, char* err, std::size_t errsz) {
  if (pass == 0 || mask == 0 || hold == 0 || hold > PC_PRESS_HOLD_MAX) {
    set_err(err, errsz, "--press: %s",
            "a live press needs a pass of at least 1, a button and a hold in 1..1000000 passes");
    return -1;
  }
  PcMoment m{PC_MOMENT_PASS, pass, 0, 0};
  return append(m, mask, hold, err, errsz);
}

int pc_pad_script_add_file(const char* path, char* err, std::size_t errsz) {
  std::FILE* f = nullptr;
  if (!path || !*path || pc_win_fopen_regular(path, &f) != 0) {
    set_err(err, errsz, "--press-file: cannot read %s", path ? path : "");
    return -1;
  }
  u32 before = s.count;
  char line[PC_PRESS_LINE_MAX + 2];  // the characters, a newline and the terminator
  int number = 0;
  int r = 0;
  int got;
  while ((got = pc_text_line(f, line, PC_PRESS_LINE_MAX, &number, "--press-file", path, err, errsz)) > 0) {
    if (char* hash = std::strchr(line, '#')) *hash = 0;
    std::size_t n = std::strlen(line);
    while (n > 0 && (blank(line[n - 1]) || line[n - 1] == '\r' || line[n - 1] == '\n')) line[--n] = 0;
    char* p = line;
    while (blank(*p)) p++;
    if (!*p) continue;
    char* words[3] = {};
    int nwords = 0;
    while (*p && nwords < 3) {
      words[nwords++] = p;
      while (*p && !blank(*p)) p++;
      if (*p) *p++ = 0;
      while (blank(*p)) p++;
    }
    if (nwords != 2) {
      set_err(err, errsz, "--press-file %s: line %d is not `MOMENT BUTTON[+BUTTON...][,HOLD]`", path, number);
      r = -1;
      break;
    }
    char perr[400];
    if (pc_pad_script_add(words[0], words[1], perr, sizeof perr) != 0) {
      const char* detail = std::strncmp(perr, "--press: ", 9) == 0 ? perr + 9 : perr;
      set_err(err, errsz, "--press-file %s: line %d: %s", path, number, detail);
      r = -1;
      break;
    }
  }
  if (got < 0) r = -1;
  if (r == 0 && std::ferror(f)) {
    set_err(err, errsz, "--press-file: cannot read %s", path);
    r = -1;
  }
  std::fclose(f);
  if (r != 0) {
    s.count = before;
    return -1;
  }
  return static_cast<int>(s.count - before);
}

PadMask pc_pad_script_step(const PcPassInfo& info, int* changed) {
  s.nevents = 0;
  while (s.first_unreleased < s.count && s.presses[s.first_unreleased].released) s.first_unreleased++;
  u16 mask = 0;
  for (u32 i = s.first_unreleased; i < s.count; i++) {
    PcPadPress& p = s.presses[i];
    if (!p.fired) {
      if (!pc_moment_met(p.moment, info)) continue;
      p.fired = 1;
      p.release_pass = info.pass + p.hold;
      s.fired++;
      note_event(i, PC_PAD_EVENT_DOWN);
      mask = static_cast<u16>(mask | p.mask);
    } else if (!p.released) {
      if (info.pass >= p.release_pass) {
        p.released = 1;
        s.released++;
        note_event(i, PC_PAD_EVENT_UP);
      } else {
        mask = static_cast<u16>(mask | p.mask);
      }
    }
  }
  if (changed) *changed = mask != s.previous ? 1 : 0;
  s.previous = mask;
  return mask;
}

u32 pc_pad_script_count() { return s.count; }
u32 pc_pad_script_event_count() { return s.nevents; }
const PcPadEvent* pc_pad_script_event(u32 i) { return i < s.nevents ? &s.events[i] : nullptr; }
u32 pc_pad_script_events(PcPadEvent* out, u32 len) {
  u32 n = s.nevents < len ? s.nevents : len;
  if (n) std::memcpy(out, s.events, sizeof(PcPadEvent) * n);
  return n;
}
u32 pc_pad_script_fired() { return s.fired; }
u32 pc_pad_script_released() { return s.released; }

void pc_pad_script_reset() {
  std::free(s.presses);
  std::free(s.events);
  s = Script{};
}
