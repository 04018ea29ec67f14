#include "harness/moment.h"

#include <cstring>

#include "console/kernel/hooks.h"
#include "harness/out_files.h"
#include "host/files/decimal.h"

namespace {

// Decimal digits for a count 1..2147483647; p moves past them.
bool parse_count(const char*& p, u32* out) {
  u32 v;
  if (!pc_digits(p, 2147483647u, &v) || v == 0) return false;
  *out = v;
  return true;
}

}  // namespace

int pc_moment_parse(const char* text, PcMoment* out, char* err, std::size_t errsz) {
  PcMoment m{};
  bool ok = false;
  if (text && std::strncmp(text, "pass:", 5) == 0) {
    const char* p = text + 5;
    m.kind = PC_MOMENT_PASS;
    ok = parse_count(p, &m.pass) && *p == 0;
  } else if (text && std::strncmp(text, "cd:", 3) == 0) {
    const char* p = text + 3;
    m.kind = PC_MOMENT_CD;
    ok = parse_count(p, &m.cd) && *p++ == '+' && parse_count(p, &m.after) && *p == 0;
  }
  if (!ok) {
    set_err(err, errsz, "the moment is not pass:P or cd:N+K with counts of at least 1: %s", text ? text : "");
    return -1;
  }
  *out = m;
  return 0;
}

int pc_moment_met(const PcMoment& m, const PcPassInfo& info) {
  if (m.kind == PC_MOMENT_CD) return m.cd == info.checkpoints && m.after == info.since_checkpoint ? 1 : 0;
  return m.pass == info.pass ? 1 : 0;
}
