#include "harness/vrel.h"

#include <cstring>

#include "harness/out_files.h"
#include "host/files/decimal.h"

namespace {

// Decimal digits, at most limit; p moves past them.
bool digits(const char*& p, u64 limit, u32* out) { return pc_digits(p, limit, out); }

// Decimal or 0x hexadecimal, at most limit.
bool number(const char*& p, u64 limit, u32* out) {
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    const char* q = p + 2;
    u64 v = 0;
    int n = 0;
    for (;; q++, n++) {
      int d = *q >= '0' && *q <= '9' ? *q - '0' : *q >= 'a' && *q <= 'f' ? *q - 'a' + 10 : *q >= 'A' && *q <= 'F' ? *q - 'A' + 10 : -1;
      if (d < 0) break;
      v = v * 16 + static_cast<u64>(d);
      if (v > limit) return false;
    }
    if (n == 0) return false;
    p = q;
    *out = static_cast<u32>(v);
    return true;
  }
  return digits(p, limit, out);
}

int count_option(const char* text, u32* out, char* err, std::size_t errsz) {
  const char* p = text;
  if (!digits(p, 2147483647u, out) || *p) {
    set_err(err, errsz, "--vrel-from/-step/-end-pass/-wait is not a count (digits, at most 2147483647)");
    return -1;
  }
  return 0;
}

int ramdump(PcVrelOptions* o, const char* text, char* err, std::size_t errsz) {
  const char* syntax = "--vrel-ramdump is not a list of passes P or ranges A-B (comma-separated, at most 64)";
  const char* order = "--vrel-ramdump is not a list of passes P or ranges A-B (1 <= A <= B, comma-separated, at most 64)";
  const char* p = text;
  PcVrelOptions t = *o;  // kept only when the whole list is good
  t.nramdump = 0;
  for (;;) {
    u32 a, b;
    if (!digits(p, 2147483647u, &a)) return set_err(err, errsz, "%s", syntax), -1;
    b = a;
    if (*p == '-') {
      p++;
      if (!digits(p, 2147483647u, &b)) return set_err(err, errsz, "%s", syntax), -1;
    }
    if (a < 1 || a > b) return set_err(err, errsz, "%s", order), -1;
    if (t.nramdump == PC_VREL_RAMDUMP_MAX) return set_err(err, errsz, "%s", syntax), -1;
    t.ramdump[t.nramdump][0] = a;
    t.ramdump[t.nramdump][1] = b;
    t.nramdump++;
    if (!*p) {
      *o = t;
      return 0;
    }
    if (*p++ != ',') return set_err(err, errsz, "%s", syntax), -1;
  }
}

int foe_sel(PcVrelOptions* o, const char* text, char* err, std::size_t errsz) {
  const char* p = text;
  u32 sel[8] = {};
  for (;;) {
    u32 v;
    if (!number(p, 255, &v) || (*p && *p != ',')) {
      set_err(err, errsz, "--vrel-foe-sel is not a list of selectors 0..255 (comma-separated, decimal or 0x hex)");
      return -1;
    }
    sel[v / 32] |= 1u << (v % 32);
    if (!*p++) break;
  }
  std::memcpy(o->sel, sel, sizeof sel);
  o->sel_given = 1;
  return 0;
}

int wrec(PcVrelOptions* o, const char* text, char* err, std::size_t errsz) {
  const char* p = text;
  u16 recs[PC_VREL_WREC_MAX];
  u32 n = 0;
  for (;;) {
    u32 g, r;
    if (!number(p, 3, &g) || *p++ != ':' || !number(p, 0x7FF, &r) || (*p && *p != ',')) {
      set_err(err, errsz, "--vrel-wrec is not a list of GROUP:RECORD (group 0..3, record 0..0x7FF)");
      return -1;
    }
    if (n == PC_VREL_WREC_MAX) {
      set_err(err, errsz, "--vrel-wrec is not a list of GROUP:RECORD (group 0..3, record 0..0x7FF, at most 8)");
      return -1;
    }
    recs[n++] = static_cast<u16>(g << 11 | r);
    if (!*p++) break;
  }
  std::memcpy(o->wrec, recs, sizeof recs[0] * n);
  o->nwrec = n;
  return 0;
}

}  // namespace

void pc_vrel_options_init(PcVrelOptions* o) {
  *o = PcVrelOptions{};
  o->step = 6;
  o->wait = 120;
}

int pc_vrel_option(PcVrelOptions* o, int* seen, const char* const* args, int avail, char* err, std::size_t errsz) {
  if (!*seen) {
    pc_vrel_options_init(o);
    *seen = 1;
  }
  const char* a = avail > 0 ? args[0] : "";
  const char* v = avail > 1 ? args[1] : nullptr;
  auto is = [&](const char* name) { return std::strcmp(a, name) == 0; };
  if (is("--vrel-record")) return o->record = 1, 1;
  if (is("--vrel-foe")) return o->foe = 1, 1;
  if (is("--vrel-recs")) return o->recs = 1, 1;
  if (v) {
    if (is("--vrel-log")) return o->log = v, 2;
    if (is("--vrel-synth")) return o->synth = v, 2;
    if (is("--vrel-ramdump")) return ramdump(o, v, err, errsz) == 0 ? 2 : -1;
    if (is("--vrel-foe-sel")) return foe_sel(o, v, err, errsz) == 0 ? 2 : -1;
    if (is("--vrel-wrec")) return wrec(o, v, err, errsz) == 0 ? 2 : -1;
    if (is("--vrel-from")) return count_option(v, &o->from, err, errsz) == 0 ? 2 : -1;
    if (is("--vrel-step")) return count_option(v, &o->step, err, errsz) == 0 ? 2 : -1;
    if (is("--vrel-end-pass")) return count_option(v, &o->end_pass, err, errsz) == 0 ? 2 : -1;
    if (is("--vrel-wait")) return count_option(v, &o->wait, err, errsz) == 0 ? 2 : -1;
    if (is("--vrel-live") && avail > 2) {
      o->live_state = v;
      o->live_action = args[2];
      return 3;
    }
  }
  set_err(err, errsz, "unknown or incomplete argument: %s", a);
  return -1;
}

int pc_vrel_start(const PcVrelOptions*, const char*, char* err, std::size_t errsz) {
#ifdef _WIN32
  set_err(err, errsz, "the Vrel link is not supported in the Windows build yet (M11: named pipes)");
#else
  set_err(err, errsz, "the Vrel link is not supported in the Linux build yet (M11: named pipes)");
#endif
  return -1;
}

int pc_vrel_active() { return 0; }
int pc_vrel_recording() { return 0; }
void pc_vrel_top(const PcPassInfo&) {}
void pc_vrel_script_mask(u16) {}
void pc_vrel_state_text(char* buf, std::size_t size) {
  if (size) buf[0] = 0;
}
