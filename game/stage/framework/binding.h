// How overlay code is written: one body per routine, shared by every overlay
// that links it, and one thin entry per overlay table row that hands the body
// that overlay's constants (its binding). See docs/game-code.md, "Overlay code".
#pragma once
#include "game/core/gamecode.h"

// A routine a stage table names: takes the record (or AreaWork) and returns
// what the console left in its result register.
using StgRoutine = i32(Ps1Address record);

// Record bytes the trampolines index.
inline constexpr u32 kRecSubtype = 0x03;
inline constexpr u32 kRecSlot = 0x04;
inline constexpr u32 kRecMode = 0x08;
inline constexpr u32 kRecState = 0x09;
inline constexpr u32 kRecStep = 0x0A;
inline constexpr u32 kRecSubStep = 0x0B;

namespace stg {

// A routine table of an overlay's data and the call form its copy passes.
struct Table {
  Ps1Address table;
  u32 form;
};

// Entry `index` of `table`, resolved with `form`, called with the record. The
// index is not bounded (the stage data sizes its tables); the read goes through
// the RAM helpers, and a word that is no row of the loaded overlay or the main
// table stops in the table trap.
[[noreturn]] void call_miss(const Table& t, u32 index, u32 fn, const char* what);
inline i32 call(const Table& t, u32 index, Ps1Address record, const char* what) {
  const u32 fn = ps1_r32(c_add(t.table, c_mul(4, static_cast<i32>(index))));
  const PcR4Cell* c = fn ? pc_ps1_cell_find(fn) : nullptr;
  if (!c) call_miss(t, index, fn, what);
  return PcR4Callable<StgRoutine>(pc_ps1_cell_twin(*c, t.form))(record);
}

}  // namespace stg

// A family of shared routines bound into overlay `ovl` with its constant K,
// naming only the overlay's exceptions: skip(Name) for a routine its copy does
// not link, body(Name, stg::Other) for a different body, at(Name, 0x801.....)
// for the row's console address. The family's manifest (game/**/FAMILY.rows)
// lists the routines; tools/ovlbind.py writes the entries into the overlay's
// generated header "bind/OVL.h", which the binding's source includes, and
// tools/r4gen.py reads the same line for the rows.
#define PC_R4_OVL_FAMILY(ovl, family, K, ...) PC_R4_FAMILY_##ovl##_##family(K)

// An overlay's own bound row at `addr` (a console address, or PLACEHOLDER):
// defines ovl::Name, which runs `body` with the record and any constants.
#define PC_R4_OVL_REC(ovl, Name, addr, body, ...)                                     \
  namespace ovl {                                                                     \
  i32 Name(Ps1Address record) { return body(record __VA_OPT__(, ) __VA_ARGS__); }    \
  }                                                                                   \
  PC_R4_OVL(ovl, Name, addr)
// The same for a routine that takes the record and one number.
#define PC_R4_OVL_PAIR(ovl, Name, addr, body)                   \
  namespace ovl {                                               \
  i32 Name(Ps1Address record, i32 n) { return body(record, n); } \
  }                                                             \
  PC_R4_OVL(ovl, Name, addr)
// The same for a routine that takes the record and two numbers.
#define PC_R4_OVL_TRIPLE(ovl, Name, addr, body)                                \
  namespace ovl {                                                              \
  i32 Name(Ps1Address record, i32 a, i32 b) { return body(record, a, b); }     \
  }                                                                            \
  PC_R4_OVL(ovl, Name, addr)
// The same for a routine without arguments (installers, set-ups, runners).
#define PC_R4_OVL_VOID(ovl, Name, addr, body, ...) \
  namespace ovl {                                  \
  void Name() { body(__VA_ARGS__); }               \
  }                                                \
  PC_R4_OVL(ovl, Name, addr)

