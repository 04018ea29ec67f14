// The seven object pools: fixed records at fixed console addresses, a 32-bit
// occupancy mask per pool (bit 31 is slot 0), a pending-free mask flushed once
// a frame, and the walker cursor word. Ids name records across all pools.
#pragma once
#include <initializer_list>

#include "game/actors/records.h"
#include "game/render/world_draw.h"

// One pool, or one bank of the effect pool.
struct ObjectPool {
  u8 cls;
  Ps1Address first;
  u32 slots;
  u32 size;
  Ps1Address occupancy;
  Ps1Address pending;
  Ps1Address cursor;
  u8 first_id;
  Ps1Address end() const { return first + slots * size; }
};

inline constexpr ObjectPool kPool10{0x10, 0x800BFB20, 16, 268, 0x800989F0, 0x80098A60, 0x800988F8, 0x10};
inline constexpr ObjectPool kPool20{0x20, 0x8009F108, 16, 960, 0x800987E8, 0x8009880C, 0x80098820, 0x20};
inline constexpr ObjectPool kPool40{0x40, 0x800C3580, 4, 1444, 0x80098B20, 0x80098B64, 0x800989D0, 0x40};
inline constexpr ObjectPool kPool60{0x60, 0x8009CF88, 32, 268, 0x800987CC, 0x80098808, 0x800988F8, 0x60};
inline constexpr ObjectPool kEffectBank0{0x80, 0x800A3B40, 32, 72, 0x80098838, 0x800988C8, 0x800988E4, 0x80};
inline constexpr ObjectPool kEffectBank1{0x80, 0x800A4440, 32, 72, 0x8009883C, 0x800988CC, 0x800988E4, 0xA0};
inline constexpr ObjectPool kPoolC0{0xC0, 0x800A2D08, 16, 36, 0x800987EC, 0x80098818, 0x800988F0, 0xC0};
inline constexpr ObjectPool kPoolE0{0xE0, 0x800BF118, 32, 80, 0x800989CC, 0x80098A4C, 0x80098924, 0xE0};
inline constexpr u32 kEffectSlots = 64;

// The mask bit of a slot.
inline constexpr u32 pool_bit(u32 slot) { return 0x80000000u >> slot; }

// PoolSelectMask bits.
enum : u32 {
  kSelectPlayers = 0x001,
  kSelect20 = 0x002,
  kSelect40 = 0x004,
  kSelect10 = 0x008,
  kSelect60 = 0x010,
  kSelectMainEffects = 0x020,   // effect kinds 0x80 and up
  kSelectStageEffects = 0x040,  // effect kinds below 0x80
  kSelectC0 = 0x080,
  kSelectE0 = 0x100,
  kSelectBackdrop = 0x200,
};
// PoolHoldOp bits.
enum : u32 {
  kHoldToggleStep = 0x01,
  kHoldSetStep = 0x02,
  kHoldToggleDraw = 0x04,
  kHoldSetDraw = 0x08,
  kHoldFree = 0x80,
};

inline constexpr u32 kBackdropLayerSize = 56;
inline constexpr Ps1Address kVisibleModelBitsAddr = 0x8015BC00;  // to 0x8015BFFF
inline constexpr Ps1Address kAreaDataRegionAddr = 0x80190000;
// ShotLimitTable: u8 limit by level row (0-3) and special weapon column.
inline constexpr Ps1Address kShotLimitTableAddr = 0x800899E0;
inline constexpr Ps1Address kShotKindCountersAddr = 0x8009856C;  // 16 bytes

// Takes: the record, or 0 when the pool is full.
Ps1Address Pool_take_child_effect_slot();
Ps1Address Pool_take_class20_actor();
Ps1Address Pool_take_class40_actor();
Ps1Address func_80031518();
Ps1Address func_80031618();
Ps1Address Pool_take_classC0_object();
Ps1Address Pool_take_classE0_object();
Ps1Address Pool_take_classE0_object_at(i32 n);

// Deferred frees: the flags byte is cleared now, the slot returns at the flush.
void Pool_defer_child_effect_free(Ps1Address record);
void func_80031824(Ps1Address record);
void Pool_defer_class40_free(Ps1Address record);
void func_800318D8(Ps1Address record);
void func_80031988(Ps1Address record);
void func_800319F4(Ps1Address record);
void Pool_defer_classE0_free(Ps1Address record);

void Pool_flush_pending_frees();
void Pool_reset_actor_pools(i32 clear_players);
void func_8002EE90(u32 select, u32 op);
void Pool_apply_hold_flags(Ps1Address record, u32 op);
void Pool_free_or_shift(u32 select, Ps1Address offset);
void Pool_shift_dual_positions(Ps1Address record, Ps1Address offset);
void Pool_shift_selected_position(Ps1Address record, Ps1Address offset);
void Pool_shift_short_position(Ps1Address record, Ps1Address offset);
void Pool_free_below_entry_area();

u32 Pool_class_of_id(u32 id);
u32 Actor_get_id_class(Ps1Address record);
u32 Actor_get_id_class_b(Ps1Address record);
Ps1Address func_80036294(u32 id);
i32 Actor_test_pool_room();
