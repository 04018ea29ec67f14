// Story flags: 2,048 bits of story state that every stage script, menu, text
// command and save reads and writes. Setting some flags sets others with them
// (mirrors, bundles, the owned-part list); a few group operations keep flags
// exclusive or paired (the area-lock rows of doors).
#pragma once
#include "game/core/gamecode.h"

inline constexpr Ps1Address kStoryFlagsAddr = 0x800BE378;
inline constexpr Ps1Address kSavedStoryFlagsAddr = 0x800B6130;  // the save image's copy
inline constexpr Ps1Address kOwnedPartListAddr = 0x800B5604;    // 32 bytes, part + 1 or 0
inline constexpr Ps1Address kEquippedPartsAddr = 0x800B5600;    // 3 bytes, part + 1 or 0
inline constexpr Ps1Address kUpgradeCountAddr = 0x800B531C;     // the player record's +0x16C
inline constexpr u32 kStoryFlagCount = 2048;

// Flag n is bit 0x80 >> (n & 7) of byte n / 8: most significant bit first.
struct StoryFlags {
  /* 0x00 */ u8 bits[256];
};
QOR_AT(StoryFlags, bits, 0x00);
QOR_SIZE(StoryFlags, 256);

// The flag numbers this topic gives a meaning of its own.
namespace StoryFlagNumbers {
inline constexpr u32 kGroupFirst = 736;  // the exclusive group 736-747
inline constexpr u32 kGroupLast = 747;
inline constexpr u32 kSceneSkipBase = 896;  // + scene id: the scene may be skipped
inline constexpr u32 kInitialWeapon = 1216;
inline constexpr u32 kPartFirst = 1280;  // owned parts 0-31
inline constexpr u32 kPartLast = 1311;
inline constexpr u32 kMirrorOffset = 128;  // a mirrored flag n also sets n + 128
inline constexpr u32 kLockSilenceBase = 1984;  // + row: the locked message is not shown
inline constexpr u32 kLockBase = 2016;         // + row: the door of the row is locked
}  // namespace StoryFlagNumbers

i32 Sce_flag_test(u32 n);
void func_8001DA8C(u32 n);  // sets flag n with its linked flags
void Sce_flag_clear(u32 n);
void Sce_flag_select_in_group(u32 n);
void Sce_flag_init(i32 continue_game);
void Sce_flag_init_new_game_work();
void Sce_flag_enable_initial_weapon();

void Scene_apply_area_lock_rows(Ps1Address rows, Ps1Address states);
void Scene_update_paired_slot_flags(u32 row, i32 on, i32 second);
i32 Scene_check_skip_request();
