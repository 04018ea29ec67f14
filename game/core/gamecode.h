// What every game source includes: console memory and records, the function
// tables, fatal errors, console arithmetic, and the helpers that keep game
// code from ever touching a host null pointer or running off the RAM block.
#pragma once
#include <cstddef>

#include "console/kernel/clock.h"
#include "console/memory/fatal.h"
#include "console/memory/memory.h"
#include "console/memory/r4.h"
#include "game/core/arith.h"

// A record's layout is a checked fact: one assert per named field, one for the size.
#define QOR_AT(Type, field, off) static_assert(offsetof(Type, field) == (off), #Type "." #field " offset")
#define QOR_SIZE(Type, n) static_assert(sizeof(Type) == (n), #Type " size")

[[noreturn]] void game_record_fail(Ps1Address a, std::size_t size);

// The record of type T at console address a, whole inside RAM or the scratchpad.
template <class T>
inline T& ps1_rec(Ps1Address a) {
  void* p = ps1_to_host(a);
  const std::uintptr_t off = reinterpret_cast<std::uintptr_t>(p) - reinterpret_cast<std::uintptr_t>(ps1ram);
  if (p == nullptr || (off < PS1_RAM_SIZE ? sizeof(T) > PS1_RAM_SIZE - off
                                          : sizeof(T) > PS1_SCRATCH_SIZE - (a - PS1_SCRATCH_BASE)))
    game_record_fail(a, sizeof(T));
  return *static_cast<T*>(p);
}

// What the console kept in a stack local and handed to a callee by address
// needs a console address here: host game code has no console stack. Such
// locals live at fixed offsets of this area, the deepest part of the task
// slots' console stacks, which no host code touches (each task runs on a host
// stack). A routine that yields keeps nothing here across the yield.
inline constexpr Ps1Address kGameLocalsAddr = 0x801FE800;
inline constexpr Ps1Address kLocalTriggerResult = kGameLocalsAddr + 0x00;  // 12 bytes
inline constexpr Ps1Address kLocalDebrisCentre = kGameLocalsAddr + 0x10;   // 8 bytes
inline constexpr Ps1Address kLocalMoveOffset = kGameLocalsAddr + 0x18;     // 6 bytes
inline constexpr Ps1Address kLocalMapExtent = kGameLocalsAddr + 0x20;      // 12 bytes: MapExtent
inline constexpr Ps1Address kLocalTextRect = kGameLocalsAddr + 0x30;       // 8 bytes
inline constexpr Ps1Address kLocalTextCameraPoint = kGameLocalsAddr + 0x38;  // 12 bytes
inline constexpr Ps1Address kLocalEffectModel = kGameLocalsAddr + 0x44;      // 1 byte: a model variant
inline constexpr Ps1Address kLocalEffectOldPos = kGameLocalsAddr + 0x48;     // 8 bytes: a thrown effect's last position
inline constexpr Ps1Address kLocalCameraPoint = kGameLocalsAddr + 0x80;      // 16 bytes
inline constexpr Ps1Address kLocalCameraTarget = kGameLocalsAddr + 0x90;     // 16 bytes
inline constexpr Ps1Address kLocalSavedMove = kGameLocalsAddr + 0xA0;        // 16 bytes: a turned offset
inline constexpr Ps1Address kLocalLedgePoint = kGameLocalsAddr + 0xB0;       // 8 bytes: a point above a ledge
// What must outlast a frame and has no console home of its own lies below the
// locals, in the same stack space: 9 KiB, each use named by its owner.
inline constexpr Ps1Address kGameKeptAddr = kGameLocalsAddr - 0x2400;
inline constexpr Ps1Address kGameKeptEnd = kGameLocalsAddr;

// A game function whose own work is not built yet: stops in the missing-function
// trap naming itself. Every such body is `{ GAME_PENDING(); }`.
[[noreturn]] void game_pending(const char* name);
#define GAME_PENDING() game_pending(__func__)

// Dispatch through console function addresses read from game data. A 0 entry
// (a table the disc did not fill) is a fatal error naming the table.
[[noreturn]] void game_fn_null(const char* what);
[[noreturn]] void game_table_null(const char* what, Ps1Address table, u32 index);

// The routine a data word names, called as the caller's type F through the
// row's own type (console/memory/r4.h, PcR4Callable).
template <class F>
inline PcR4Callable<F> game_fn(Ps1Address fn, const char* what, u32 call_kind = 0) {
  if (fn == 0) game_fn_null(what);
  return pc_ps1_fn_typed<F>(fn, call_kind);
}
template <class F>
inline PcR4Callable<F> game_table_fn(Ps1Address table, u32 index, const char* what, u32 call_kind = 0) {
  const u32 fn = ps1_r32(table + 4 * index);
  if (fn == 0) game_table_null(what, table, index);
  return pc_ps1_fn_typed<F>(fn, call_kind);
}
// The host entry itself, for a caller that keeps it (a thread entry): the row
// must be defined with exactly the type F.
template <class F>
inline F* game_fn_entry(Ps1Address fn, const char* what) {
  if (fn == 0) game_fn_null(what);
  return pc_ps1_fn_exact<F>(fn);
}
// The console address game data stores for a host function (its table row).
template <class F>
inline Ps1Address game_fn_addr(F* fn) {
  return pc_ps1_addr_of(fn);
}
