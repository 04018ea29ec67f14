#include "console/memory/r4.h"

#include <cstdint>
#include <cstring>

#include "console/memory/fatal.h"
#include "console/memory/memory.h"

namespace {

const PcR4Table* g_main;
const PcR4OverlaySet* g_overlays;
const PcFnTwin* g_twins;
u32 g_twin_count;

// Index of the last row at or below a, or -1.
inline i64 row_at_or_below(const PcR4Table& t, u32 a) {
  i64 found = -1;
  if (t.count == 0) return found;
  u32 lo = 0, hi = t.count - 1;
  while (lo <= hi) {
    u32 mid = lo + (hi - lo) / 2;
    if (a >= t.rows[mid].address) {
      found = mid;
      lo = mid + 1;
    } else {
      if (mid == 0) break;
      hi = mid - 1;
    }
  }
  return found;
}

const char* name_below(const PcR4Table& t, i64 i) { return i >= 0 ? t.names[i] : "-"; }
const char* name_above(const PcR4Table& t, i64 i) {
  return static_cast<u64>(i + 1) < t.count ? t.names[i + 1] : "-";
}

const PcR4Window* window_of(u32 a) {
  if (!g_overlays) return nullptr;
  for (u32 i = 0; i < g_overlays->count; ++i) {
    const PcR4Window& w = g_overlays->windows[i];
    if (w.start <= a && a < w.end) return &w;
  }
  return nullptr;
}

const PcR4Overlay* overlay_with_id(const PcR4Window& w, u32 id) {
  for (u32 i = 0; i < w.count; ++i)
    if (w.overlays[i].id == id) return &w.overlays[i];
  return nullptr;
}

bool in_windows(u32 a) { return a >= PC_R4_SHOT_WINDOW && a < PC_R4_WINDOWS_END; }

}  // namespace

void pc_r4_install(const PcR4Table* table) { g_main = table; }
void pc_r4_install_overlays(const PcR4OverlaySet* set) { g_overlays = set; }
void pc_r4_install_twins(const PcFnTwin* rows, u32 count) {
  g_twins = rows;
  g_twin_count = rows ? count : 0;
}

const PcR4Cell* pc_ps1_cell_find(u32 a) {
  if (!g_main) return nullptr;
  const PcR4Table& m = *g_main;
  i64 i = row_at_or_below(m, a);
  if (i >= 0 && m.rows[i].address == a) return m.rows[i].cell;
  if (!in_windows(a) || !g_overlays) return nullptr;
  const PcR4Window* w = window_of(a);
  if (!w) return nullptr;
  const PcR4Overlay* o = overlay_with_id(*w, ps1_r32(w->start));
  if (!o) return nullptr;
  i64 j = row_at_or_below(o->table, a);
  if (j >= 0 && o->table.rows[j].address == a) return o->table.rows[j].cell;
  return nullptr;
}

PcHostFn pc_ps1_fn_find(u32 a) {
  const PcR4Cell* c = pc_ps1_cell_find(a);
  return c ? c->fn : nullptr;
}

const PcR4Cell& pc_ps1_cell(u32 a) {
  if (!g_main) ps1_fatal("pc_ps1_fn: R4: no native function registered for PS1 address 0x%08X", a);
  const PcR4Table& m = *g_main;
  i64 i = row_at_or_below(m, a);
  if (i >= 0 && m.rows[i].address == a) return *m.rows[i].cell;
  if (!in_windows(a)) {
    if (const char* sdk = pc_r4_name(a))
      ps1_fatal("pc_ps1_fn: 0x%08X is the Psy-Q library function %s, which has no HLE", a, sdk);
    ps1_fatal("pc_ps1_fn: R4: 0x%08X is not a function entry (nearest: %s below, %s above)", a, name_below(m, i),
              name_above(m, i));
  }
  if (!g_overlays)
    ps1_fatal("pc_ps1_fn: 0x%08X is in an overlay window: no overlay tables are installed (pc_r4_install_overlays)",
              a);
  const PcR4Window* w = window_of(a);
  if (!w)
    ps1_fatal("pc_ps1_fn: R4: 0x%08X is not a function entry (nearest: %s below, %s above)", a, name_below(m, i),
              name_above(m, i));
  u32 id = ps1_r32(w->start);
  if (id == 0)
    ps1_fatal("pc_ps1_fn: 0x%08X is in the overlay window 0x%08X, which has nothing loaded (its first word is 0)", a,
              w->start);
  const PcR4Overlay* o = overlay_with_id(*w, id);
  if (!o)
    ps1_fatal(
        "pc_ps1_fn: 0x%08X is in the overlay window 0x%08X, which holds the id 0x%08X: no overlay table has that id (%u overlay(s) are linked there; the first is %s, id 0x%08X)",
        a, w->start, id, w->count, w->count ? w->overlays[0].name : "-", w->count ? w->overlays[0].id : 0u);
  i64 j = row_at_or_below(o->table, a);
  if (j >= 0 && o->table.rows[j].address == a) return *o->table.rows[j].cell;
  ps1_fatal(
      "pc_ps1_fn: R4: 0x%08X is not a function entry of overlay %s (id 0x%08X, window 0x%08X; nearest: %s below, %s above)",
      a, o->name, id, w->start, name_below(o->table, j), name_above(o->table, j));
}

PcHostFn pc_ps1_fn(u32 a) { return pc_ps1_cell(a).fn; }

const PcR4Cell& pc_ps1_cell_twin(const PcR4Cell& c, u32 kind) {
  if (kind == 0) return c;
  for (u32 i = 0; i < g_twin_count; ++i)
    if (g_twins[i].kind == kind && g_twins[i].fn->fn == c.fn) return *g_twins[i].twin;
  return c;
}

PcHostFn pc_ps1_fn_twin(PcHostFn f, u32 kind) {
  if (kind == 0) return f;
  for (u32 i = 0; i < g_twin_count; ++i)
    if (g_twins[i].kind == kind && g_twins[i].fn->fn == f) return g_twins[i].twin->fn;
  return f;
}

PcHostFn pc_ps1_fn_as(u32 a, u32 kind) { return pc_ps1_fn_twin(pc_ps1_fn(a), kind); }
const PcR4Cell& pc_ps1_cell_as(u32 a, u32 kind) { return pc_ps1_cell_twin(pc_ps1_cell(a), kind); }

namespace {
// The row name of a cell, for the call traps.
const char* cell_name(const PcR4Cell& c, u32* address) {
  auto scan = [&](const PcR4Table& t) -> const char* {
    for (u32 i = 0; i < t.count; ++i)
      if (t.rows[i].cell == &c || t.rows[i].host() == c.fn) {
        *address = t.rows[i].address;
        return t.names[i];
      }
    return nullptr;
  };
  if (g_main)
    if (const char* n = scan(*g_main)) return n;
  if (g_overlays)
    for (u32 w = 0; w < g_overlays->count; ++w)
      for (u32 o = 0; o < g_overlays->windows[w].count; ++o)
        if (const char* n = scan(g_overlays->windows[w].overlays[o].table)) return n;
  *address = 0;
  return "?";
}
}  // namespace

void pc_r4_call_fault(const PcR4Cell& c, u32 passed, const char* why) {
  u32 a = 0;
  const char* name = cell_name(c, &a);
  ps1_fatal("table call: %s (0x%08X) is called with %u argument(s), but %s (it takes %u)", name, a, passed, why,
            c.arity);
}

void pc_r4_type_fault(const PcR4Cell& c, u32 address) {
  u32 a = 0;
  const char* name = cell_name(c, &a);
  ps1_fatal("table call: %s (0x%08X) is not defined with the function type its caller keeps", name, address);
}

u32 pc_ps1_fn_addr(PcHostFn fn) {
  if (!g_main)
    ps1_fatal("pc_ps1_fn_addr: R4: no function table installed (function %p)", reinterpret_cast<void*>(fn));
  for (u32 i = 0; i < g_main->count; ++i)
    if (g_main->rows[i].host() == fn) return g_main->rows[i].address;
  if (g_overlays)
    for (u32 w = 0; w < g_overlays->count; ++w)
      for (u32 o = 0; o < g_overlays->windows[w].count; ++o) {
        const PcR4Table& t = g_overlays->windows[w].overlays[o].table;
        for (u32 i = 0; i < t.count; ++i)
          if (t.rows[i].host() == fn) return t.rows[i].address;
      }
  ps1_fatal("pc_ps1_fn_addr: R4: function %p is not in the table", reinterpret_cast<void*>(fn));
}

u32 pc_r4_address_of(const char* name) {
  if (!g_main || !name) return 0;
  for (u32 i = 0; i < g_main->count; ++i)
    if (g_main->names[i] && std::strcmp(g_main->names[i], name) == 0) return g_main->rows[i].address;
  return 0;
}

const char* pc_r4_name(u32 a) {
  if (g_main) {
    i64 i = row_at_or_below(*g_main, a);
    if (i >= 0 && g_main->rows[i].address == a) return g_main->names[i];
  }
  if (const PcR4Window* w = window_of(a)) {
    const PcR4Overlay* o = overlay_with_id(*w, ps1_r32(w->start));
    if (!o) return nullptr;
    i64 j = row_at_or_below(o->table, a);
    if (j >= 0 && o->table.rows[j].address == a) return o->table.names[j];
    return nullptr;
  }
  if (g_main)
    for (u32 i = 0; i < g_main->missing_count; ++i)
      if (g_main->missing[i].address == a) return g_main->missing[i].name;
  return nullptr;
}

const char* pc_r4_host_name(const void* code, u32* offset) {
  const std::uintptr_t pc = reinterpret_cast<std::uintptr_t>(code);
  std::uintptr_t best = 0;
  const char* name = nullptr;
  auto scan = [&](const PcR4Table& t) {
    for (u32 i = 0; i < t.count; ++i) {
      std::uintptr_t f = reinterpret_cast<std::uintptr_t>(t.rows[i].host());
      if (f <= pc && (name == nullptr || f > best)) {
        best = f;
        name = t.names[i];
      }
    }
  };
  if (g_main) scan(*g_main);
  if (g_overlays)
    for (u32 w = 0; w < g_overlays->count; ++w)
      for (u32 o = 0; o < g_overlays->windows[w].count; ++o) scan(g_overlays->windows[w].overlays[o].table);
  if (!name || pc - best > 0x4000) return nullptr;
  if (offset) *offset = static_cast<u32>(pc - best);
  return name;
}
