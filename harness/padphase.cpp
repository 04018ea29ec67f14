#include "harness/padphase.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/pad/pad.h"
#include "harness/out_files.h"
#include "harness/text_lines.h"
#include "host/files/files.h"
#include "host/files/decimal.h"

namespace {

struct State {
  i32 loaded;
  PcPadPhaseSample* samples;
  u32 count;
  u16 applied;
  i32 pending;
  u16 pending_mask;
  i32 refresh;
  u32 kept_old;
  u32 early_new;
};
State st;

bool blank(char c) { return c == ' ' || c == '\t'; }

// "pass": 1..2147483647 in decimal digits.
bool parse_pass(const char* v, u32* out) {
  u32 x;
  if (!pc_decimal(v, 2147483647u, &x) || x == 0) return false;
  *out = x;
  return true;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "raw": 0x or 0X and one to four hexadecimal digits.
bool parse_raw(const char* v, u16* out) {
  if (v[0] != '0' || (v[1] != 'x' && v[1] != 'X')) return false;
  v += 2;
  u32 x = 0;
  int n = 0;
  for (; *v; v++, n++) {
    int d = hex_digit(*v);
    if (d < 0 || n == 4) return false;
    x = x << 4 | static_cast<u32>(d);
  }
  if (n == 0) return false;
  *out = static_cast<u16>(x);
  return true;
}

// One "P" line's tokens (after the "P"); 0, or -1 with the detail.
int parse_sample(char* p, u32* pass, u16* raw, char* detail, std::size_t dsize) {
  bool have_pass = false, have_raw = false;
  while (*p) {
    while (blank(*p)) p++;
    if (!*p) break;
    char* tok = p;
    while (*p && !blank(*p)) p++;
    if (*p) *p++ = 0;
    char* eq = std::strchr(tok, '=');
    if (!eq || eq == tok || !eq[1]) {
      set_err(detail, dsize, "malformed token `%s` on P line", tok);
      return -1;
    }
    *eq = 0;
    const char* value = eq + 1;
    if (std::strcmp(tok, "pass") == 0) {
      if (have_pass) {
        set_err(detail, dsize, "duplicate pass= on P line");
        return -1;
      }
      if (!parse_pass(value, pass)) {
        set_err(detail, dsize, "invalid pass value `%s` on P line", value);
        return -1;
      }
      have_pass = true;
    } else if (std::strcmp(tok, "raw") == 0) {
      if (have_raw) {
        set_err(detail, dsize, "duplicate raw= on P line");
        return -1;
      }
      if (!parse_raw(value, raw)) {
        set_err(detail, dsize, "invalid raw value `%s` on P line", value);
        return -1;
      }
      have_raw = true;
    }
  }
  if (!have_pass || !have_raw) {
    set_err(detail, dsize, "P line missing pass= or raw=0x...");
    return -1;
  }
  return 0;
}

void apply(u16 m) {
  st.applied = m;
  pc_pad_set_mask(m);
}

}  // namespace

int pc_pad_phase_load(const char* path, char* err, std::size_t errsz) {
  if (!path || !*path) {
    set_err(err, errsz, "--pad-phase-trace: empty path");
    return -1;
  }
  std::FILE* f = nullptr;
  if (pc_win_fopen_regular(path, &f) != 0) {
    set_err(err, errsz, "--pad-phase-trace: cannot read %s", path);
    return -1;
  }
  PcPadPhaseSample* samples = nullptr;
  u32 count = 0, capacity = 0;
  static char line[PC_PHASE_LINE_MAX + 2];
  int number = 0;
  int r = 0;
  int got;
  while ((got = pc_text_line(f, line, PC_PHASE_LINE_MAX, &number, "--pad-phase-trace", path, err, errsz)) > 0) {
    std::size_t n = std::strlen(line);
    while (n > 0 && (blank(line[n - 1]) || line[n - 1] == '\r' || line[n - 1] == '\n')) line[--n] = 0;
    char* p = line;
    while (blank(*p)) p++;
    if (!*p || *p == '#') continue;
    if (std::strchr("CDEFIST", *p) && (p[1] == 0 || blank(p[1]))) continue;
    if (p[0] != 'P' || !blank(p[1])) {
      set_err(err, errsz, "--pad-phase-trace %s: line %d: unexpected trace record", path, number);
      r = -1;
      break;
    }
    u32 pass = 0;
    u16 raw = 0;
    char detail[PC_PHASE_LINE_MAX + 80];
    if (parse_sample(p + 1, &pass, &raw, detail, sizeof detail) != 0) {
      set_err(err, errsz, "--pad-phase-trace %s: line %d: %s", path, number, detail);
      r = -1;
      break;
    }
    if (count > 0 && pass <= samples[count - 1].pass) {
      set_err(err, errsz, "--pad-phase-trace %s: line %d: pass %u is not greater than previous %u", path, number, pass,
              samples[count - 1].pass);
      r = -1;
      break;
    }
    if (count == capacity) {
      u32 cap = capacity ? capacity * 2 : 1024;
      auto* g = cap > capacity ? static_cast<PcPadPhaseSample*>(std::realloc(samples, sizeof(PcPadPhaseSample) * cap))
                               : nullptr;
      if (!g) {
        set_err(err, errsz, "--pad-phase-trace: out of memory");
        r = -1;
        break;
      }
      samples = g;
      capacity = cap;
    }
    samples[count++] = PcPadPhaseSample{pass, static_cast<u16>(~raw)};
  }
  if (got < 0) r = -1;
  if (r == 0 && std::ferror(f)) {
    set_err(err, errsz, "--pad-phase-trace: cannot read %s", path);
    r = -1;
  }
  std::fclose(f);
  if (r == 0 && count == 0) {
    set_err(err, errsz, "--pad-phase-trace %s: no pad sample (P pass=... raw=0x...) rows", path);
    r = -1;
  }
  if (r != 0) {
    std::free(samples);
    return -1;
  }
  std::free(st.samples);
  st = State{};
  st.loaded = 1;
  st.samples = samples;
  st.count = count;
  return 0;
}

int pc_pad_phase_lookup(u32 pass, u16* mask) {
  u32 lo = 0, hi = st.count;
  while (lo < hi) {
    u32 mid = lo + (hi - lo) / 2;
    if (st.samples[mid].pass < pass)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo < st.count && st.samples[lo].pass == pass) {
    if (mask) *mask = st.samples[lo].mask;
    return 1;
  }
  return 0;
}

void pc_pad_phase_step(u32 pass, u16 b) {
  if (!st.loaded) return;
  u16 t = 0;
  bool sample = pc_pad_phase_lookup(pass, &t) == 1;
  u16 a = st.applied;
  bool hold = false, refresh = false;
  // The reference shows the old buttons: wait; it shows the new ones: now,
  // and before the game's read of this same pass.
  auto decide = [&] {
    if (t == a) {
      hold = true;
      st.kept_old++;
    } else if (t == b) {
      apply(b);
      st.early_new++;
      refresh = true;
    } else {
      apply(b);
    }
  };
  if (!st.pending) {
    if (b == a) {
    } else if (!sample) {
      apply(b);
    } else {
      decide();
    }
  } else {
    u16 pm = st.pending_mask;
    if (!sample) {
      if (b != a) apply(b);
    } else if (t == pm) {
      if (b != pm) {
        apply(pm);
        st.early_new++;
        refresh = true;
        hold = true;
      } else if (b != a) {
        apply(b);
        st.early_new++;
        refresh = true;
      }
    } else if (b != a) {
      decide();
    }
  }
  st.pending = hold ? 1 : 0;
  if (hold) st.pending_mask = b;
  st.refresh = refresh ? 1 : 0;
}

void pc_pad_phase_before_sample() {
  if (st.loaded && st.refresh) {
    pc_pad_refresh_now();
    st.refresh = 0;
  }
}

int pc_pad_phase_active() { return st.loaded; }
u32 pc_pad_phase_count() { return st.count; }
u32 pc_pad_phase_early_new() { return st.early_new; }
u32 pc_pad_phase_kept_old() { return st.kept_old; }

void pc_pad_phase_reset() {
  std::free(st.samples);
  st = State{};
}
