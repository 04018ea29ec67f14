// Function tables: console function addresses as game data stores them
// (handler tables, kind routine tables, thread entries, callbacks) resolved to
// the host functions that stand for them.
//
// A function joins a table with one row next to its definition, at file scope:
//   PC_R4_FN(Name, 0x8001A050)              main table, row named "Name"
//   PC_R4_FN(Name, PLACEHOLDER)             main table, placeholder address
//   PC_R4_FN_NAMED(Name, "Sdk", 0x...)      main table, row named "Sdk"
//   PC_R4_OVL(st04, Name, 0x8010...)        overlay st04, function st04::Name,
//                                           row named "st04:Name"
//   PC_R4_OVL(st04, Name, PLACEHOLDER)
//   PC_R4_TWIN(Base, kind, Twin)            twin row of a main-table function
//   PC_R4_OVL_TWIN(st09, Base, kind, Twin)  twin row of st09::Base (twin st09::Twin)
//   PC_R4_SDK_MISSING(0x80068000, "name")   an SDK function without a host version
// tools/r4gen.py gathers the rows at build time, gives placeholders their
// fixed addresses and writes the sorted tables; `tools/r4gen.py --placeholders`
// lists the placeholder rows per table.
#pragma once
#include "console/memory/types.h"

using PcHostFn = void (*)();

struct PcR4Row {
  u32 address;
  const PcHostFn* fn;  // the function's registration cell, written once by its row
  PcHostFn host() const { return *fn; }
};

struct PcR4Missing {
  u32 address;
  const char* name;
};

struct PcR4Table {
  const PcR4Row* rows;
  const char* const* names;
  u32 count;
  const PcR4Missing* missing;  // main table only: SDK functions without a host version
  u32 missing_count;
};

struct PcR4Overlay {
  const char* name;
  u32 id;
  PcR4Table table;
};

struct PcR4Window {
  u32 start;
  u32 end;  // exclusive
  const PcR4Overlay* overlays;
  u32 count;
};

struct PcR4OverlaySet {
  const PcR4Window* windows;
  u32 count;
};

struct PcFnTwin {
  const PcHostFn* fn;
  u32 kind;
  const PcHostFn* twin;
};

// The window bounds: shot overlays, stage overlays, the support overlay.
inline constexpr u32 PC_R4_SHOT_WINDOW = 0x800D8800;
inline constexpr u32 PC_R4_STAGE_WINDOW = 0x80100000;
inline constexpr u32 PC_R4_SUPPORT_WINDOW = 0x801D8000;
inline constexpr u32 PC_R4_WINDOWS_END = 0x80200000;

PcHostFn pc_ps1_fn(u32 address);
PcHostFn pc_ps1_fn_as(u32 address, u32 call_kind);
// The routine at address in the main table or the loaded overlay's, or null:
// for callers that name their table before the miss is reported.
PcHostFn pc_ps1_fn_find(u32 address);
// The twin of a resolved routine for a call form (the routine itself if none).
PcHostFn pc_ps1_fn_twin(PcHostFn fn, u32 call_kind);
u32 pc_ps1_fn_addr(PcHostFn fn);
const char* pc_r4_name(u32 address);
// The console address of the main table's routine of that name (whatever
// address its row has, a placeholder too); 0 when there is none.
u32 pc_r4_address_of(const char* name);
const char* pc_r4_host_name(const void* code, u32* offset);

void pc_r4_install(const PcR4Table* table);
void pc_r4_install_overlays(const PcR4OverlaySet* set);
void pc_r4_install_twins(const PcFnTwin* rows, u32 count);

// The tables the build gathered (generated code).
extern const PcR4Table pc_r4_main_table;
extern const PcR4OverlaySet pc_r4_overlay_set;
extern const PcFnTwin pc_fn_twins[];
extern const u32 pc_r4_twin_count;

// Typed calls through the tables.
template <class F>
inline F* pc_ps1_fn_typed(u32 address, u32 call_kind = 0) {
  return reinterpret_cast<F*>(pc_ps1_fn_as(address, call_kind));
}
template <class F>
inline u32 pc_ps1_addr_of(F* fn) {
  return pc_ps1_fn_addr(reinterpret_cast<PcHostFn>(fn));
}

#define PC_R4_CELL_(key, fn) \
  extern "C" { extern const PcHostFn pc_r4_cell_##key; const PcHostFn pc_r4_cell_##key = reinterpret_cast<PcHostFn>(&fn); }

#define PC_R4_FN(Name, addr) PC_R4_CELL_(main__##Name, Name)
#define PC_R4_FN_NAMED(Name, row_name, addr) PC_R4_CELL_(main__##Name, Name)
#define PC_R4_OVL(ovl, Name, addr) PC_R4_CELL_(ovl##__##Name, ovl::Name)
#define PC_R4_TWIN(Base, kind, Twin) PC_R4_CELL_(twin__##Twin, Twin)
#define PC_R4_OVL_TWIN(ovl, Base, kind, Twin) PC_R4_CELL_(ovl##__twin__##Twin, ovl::Twin)
#define PC_R4_SDK_MISSING(addr, name) static_assert(true)
