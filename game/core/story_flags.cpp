/*
 * Keeps the story flags as single bits in emulated console memory, each read or written through
 * one helper that turns a flag number into a byte address and mask. Setting a flag can set or
 * clear linked flags and add to the owned-part list, while clearing one also takes a part out of
 * the owned and equipped lists. The group and door-lock operations write bits directly, so they
 * trigger no links. Start-up either copies the saved set or builds a fresh one.
 */
#include "game/core/story_flags.h"

#include <initializer_list>

#include "console/pad/pad.h"
#include "game/actors/actors.h"
#include "game/core/game_states.h"
#include "game/core/scene_script.h"

namespace {

namespace F = StoryFlagNumbers;

// MENDED: flag numbers come from data as 16-bit values; the console read and
// wrote up to 8 KiB past the flag set for numbers of 2,048 and above.
u32 flag_byte(u32 n) {
  if (n >= kStoryFlagCount) ps1_fatal("story flag %u is outside the 2,048 story flags", n);
  return kStoryFlagsAddr + (n >> 3);
}
// Flag 1338 lies in byte 167 with n & 7 = 2, so its mask is 0x20.
u8 flag_bit(u32 n) { return static_cast<u8>(0x80u >> (n & 7)); }

void flag_set_bit(u32 n) {
  const u32 a = flag_byte(n);
  ps1_w8(a, ps1_r8(a) | flag_bit(n));
}
void flag_clear_bit(u32 n) {
  const u32 a = flag_byte(n);
  ps1_w8(a, ps1_r8(a) & static_cast<u8>(~flag_bit(n)));
}

// MENDED: rows above 31 would name flags past the flag set (2016 + row).
void check_lock_row(u32 row) {
  if (row > 31) ps1_fatal("area-lock row %u is above 31", row);
}

}  // namespace

i32 Sce_flag_test(u32 n) { return (ps1_r8(flag_byte(n)) & flag_bit(n)) != 0 ? 1 : 0; }
PC_R4_FN(Sce_flag_test, PLACEHOLDER)

void func_8001DA8C(u32 n) {
  // Each pass sets n, then either returns or replaces n with the last linked flag; other linked
  // flags go through recursion.
  for (;;) {
    flag_set_bit(n);
    const u8 upgrades = ps1_r8(kUpgradeCountAddr);
    if (n >= F::kPartFirst && n <= F::kPartLast) {
      // The first zero slot takes the part number plus one, so 1280 is stored as 1. With no free
      // slot the flag is still set.
      for (u32 i = 0; i < 32; ++i) {
        if (ps1_r8(kOwnedPartListAddr + i) == 0) {
          ps1_w8(kOwnedPartListAddr + i, static_cast<u8>(n - F::kPartFirst + 1));
          break;
        }
      }
      n += F::kMirrorOffset;
      continue;
    }
    if (n >= 1338 && n <= 1340) {
      // The new bit is already set here, so the recount includes it. A count of zero stays zero.
      if (upgrades != 0)
        ps1_w8(kUpgradeCountAddr,
               static_cast<u8>(Sce_flag_test(1338) + Sce_flag_test(1339) + Sce_flag_test(1340)));
      if (n == 1340) {
        flag_clear_bit(1468);
        return;
      }
      // The linked flag moves one step along: 1338 clears 1466 and sets 1467, 1339 clears 1467 and
      // sets 1468, and 1340 clears 1468.
      flag_clear_bit(n + 128);  // 1338 -> 1466, 1339 -> 1467
      n += 129;
      continue;
    }
    if (n == 1320) {
      for (u32 m : {1410u, 1411u, 1412u, 1413u, 1414u, 1415u, 1473u}) func_8001DA8C(m);
      n = 1474;
      continue;
    }
    // This range also covers 1320 and 1338 to 1340, so their tests must come first.
    if (n >= 1312 && n <= 1343) return;
    if ((n >= 1344 && n <= 1347) || (n >= 1368 && n <= 1407)) {
      n += F::kMirrorOffset;
      continue;
    }
    if (n == 42) {
      func_8001DA8C(1408);
      func_8001DA8C(1409);
      n = 1475;
      continue;
    }
    if (n == 81) {
      func_8001DA8C(1466);
      func_8001DA8C(1416);
      n = 1417;
      continue;
    }
    return;
  }
}
PC_R4_FN(func_8001DA8C, 0x8001DA8C)

void Sce_flag_clear(u32 n) {
  // Mirrors at n + 128 are left as they are.
  flag_clear_bit(n);
  if (n < F::kPartFirst || n > F::kPartLast) return;
  const u8 entry = static_cast<u8>(n - F::kPartFirst + 1);
  // The slot is zeroed without closing the gap, and a part gained later fills the first gap.
  for (u32 i = 0; i < 32; ++i) {
    if (ps1_r8(kOwnedPartListAddr + i) == entry) {
      ps1_w8(kOwnedPartListAddr + i, 0);
      break;
    }
  }
  for (u32 i = 0; i < 3; ++i) {
    if (ps1_r8(kEquippedPartsAddr + i) == entry) {
      ps1_w8(kEquippedPartsAddr + i, 0);
      break;
    }
  }
}
PC_R4_FN(Sce_flag_clear, PLACEHOLDER)

void Sce_flag_select_in_group(u32 n) {
  // A number outside the group clears the whole group and sets nothing.
  for (u32 f = F::kGroupFirst; f <= F::kGroupLast; ++f) {
    if (f == n)
      flag_set_bit(f);
    else
      flag_clear_bit(f);
  }
}
PC_R4_FN(Sce_flag_select_in_group, PLACEHOLDER)

void Sce_flag_init(i32 continue_game) {
  auto& flags = ps1_rec<StoryFlags>(kStoryFlagsAddr);
  if (continue_game != 0) {
    flags = ps1_rec<StoryFlags>(kSavedStoryFlagsAddr);
    return;
  }
  // Zeroing must come first, or it would wipe the initial weapon's flag.
  flags = StoryFlags{};
  Sce_flag_init_new_game_work();
  Sce_flag_enable_initial_weapon();
}
PC_R4_FN(Sce_flag_init, PLACEHOLDER)

void Sce_flag_init_new_game_work() {
  ps1_w32(0x800BE428, 0x3F00);
  ps1_w32(0x800BE42C, 0x18);
  ps1_w32(0x800BE430, 0x80);
  ps1_w32(0x800BE434, 0);
}
PC_R4_FN(Sce_flag_init_new_game_work, PLACEHOLDER)

void Sce_flag_enable_initial_weapon() { func_8001DA8C(F::kInitialWeapon); }
PC_R4_FN(Sce_flag_enable_initial_weapon, PLACEHOLDER)

void Scene_apply_area_lock_rows(Ps1Address rows, Ps1Address states) {
  for (u32 i = 0; i < 8; ++i) {
    const u8 row = ps1_r8(rows + i);
    // Row 0 ends the list early, so it can't be locked from here.
    if (row == 0) return;
    const u8 state = ps1_r8(states + i);
    // State 0xFF leaves the row's two flags unchanged.
    if (state == 0xFF) continue;
    check_lock_row(row);
    // Bit 1 counts only when bit 0 is set: row 5 with state 3 sets 2021 and 1989, but state 2
    // clears both.
    if ((state & 1) != 0) {
      flag_set_bit(F::kLockBase + row);
      if ((state & 2) != 0)
        flag_set_bit(F::kLockSilenceBase + row);
      else
        flag_clear_bit(F::kLockSilenceBase + row);
    } else {
      flag_clear_bit(F::kLockBase + row);
      flag_clear_bit(F::kLockSilenceBase + row);
    }
  }
}
PC_R4_FN(Scene_apply_area_lock_rows, PLACEHOLDER)

void Scene_update_paired_slot_flags(u32 row, i32 on, i32 second) {
  // Unlike the list form, row 0 is accepted here.
  check_lock_row(row);
  if (on != 0) {
    flag_set_bit(F::kLockBase + row);
    if (second != 0)
      flag_set_bit(F::kLockSilenceBase + row);
    else
      flag_clear_bit(F::kLockSilenceBase + row);
  } else {
    flag_clear_bit(F::kLockBase + row);
    flag_clear_bit(F::kLockSilenceBase + row);
  }
}
PC_R4_FN(Scene_update_paired_slot_flags, PLACEHOLDER)

i32 Scene_check_skip_request() {
  // Without a fresh Start press neither skip permission is looked at.
  if ((ps1_rec<PadState>(kPadState1).pressed & PAD_START) == 0) return 0;
  if (game_block().skip_any_scene != 0) return 1;
  return Sce_flag_test(F::kSceneSkipBase + ps1_rec<SceneWork>(kSceneWorkAddr).scene_id);
}
PC_R4_FN(Scene_check_skip_request, PLACEHOLDER)
