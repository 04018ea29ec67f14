// Test kit for stage overlays: a stage and area set in the GameStateBlock,
// the overlay's id in the stage window's first word (so its table answers
// there), and a small area map laid out where the area set-up reads it.
#pragma once
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/framework/framework.h"
#include "tests/game/kit/game_kit.h"
#include "tests/game/kit/map_kit.h"

inline constexpr u32 kit_stage_overlay_id(u32 stage) { return 0x13 + stage; }

// Stage `stage` loaded: its overlay id at the window's start, the stage, area
// and sub-area bytes set.
inline void kit_stage(u32 stage, u32 area, i32 sub_area = 0) {
  ps1_w32(PC_R4_STAGE_WINDOW, kit_stage_overlay_id(stage));
  ps1_w8(kGameStageArea, c_u8(stage));
  ps1_w8(kGameStageArea + 1, c_u8(area));
  ps1_w8(kGameSubArea, c_u8(sub_area));
}

// Shot overlay NN loaded in the shot window.
inline void kit_shot_overlay(u32 n) { ps1_w32(PC_R4_SHOT_WINDOW, n + 3); }

// A 4 x 4-cell area map for area `area`: its StageSubgridRow at origin cell
// (64, 64), so cell (0, 0) covers world x and z 0-511, naming a cell table of
// terrain floors (step 0: ground at y -1), a wall cell 31 steps up at (3, 0)
// and, at (0, 3), map tile 1: a slab whose top is a 40-unit step up.
inline constexpr Ps1Address kKitAreaCells = 0x80165000;
inline constexpr Ps1Address kKitAreaTileData = 0x80166000;
inline void kit_area_map(u32 area) {
  ps1_rec<StageSubgridRow>(kStageSubgridTableAddr + 8 * area) = {64, 64, 4, 4, kKitAreaCells};
  KitMap map(4, 4, kKitAreaCells, kStageTileArray, kKitAreaTileData);
  for (u32 z = 0; z < 4; ++z)
    for (u32 x = 0; x < 4; ++x) map.terrain(x, z, 0);
  map.terrain(3, 0, 31);
  map.tile_cell(0, 3, 1, 0, {{0, 512, 0, 512, {{-40, 0, 0x02, 0}}}});
}

// One frame of the stage pools as the play step walks them (classes 0xC0,
// 0x40, 0x20, 0x60 and 0xE0 through the loaded overlay's kind tables), then
// the frame's frees returned to their pools.
inline void kit_stage_frame() {
  Actor_step_pool_C0();
  Actor_step_pool_40();
  Actor_step_pool_20();
  Actor_step_pool_60();
  Actor_step_pool_E0();
  Pool_flush_pending_frees();
}

// The ids of the sound requests queued since `kit_sound_queue_reset`.
inline void kit_sound_queue_reset() { ps1_w32(kSoundCommandWritePtr, kSoundCommandQueueAddr); }
inline std::vector<i32> kit_sound_queue_ids() {
  std::vector<i32> ids;
  for (Ps1Address a = kSoundCommandQueueAddr; a < ps1_r32(kSoundCommandWritePtr); a += sizeof(SoundCommand))
    ids.push_back(ps1_rec<SoundCommand>(a).id);
  return ids;
}

// The sound ids queued since the last call, in order; the queue is emptied.
inline std::vector<i32> kit_take_sounds() {
  std::vector<i32> ids = kit_sound_queue_ids();
  kit_sound_queue_reset();
  return ids;
}

// The live effect slots as "kind/subtype flags @x,y,z" (the position set the
// flags choose), in slot order.
inline std::vector<std::string> kit_live_effects() {
  std::vector<std::string> out;
  for (u32 i = 0; i < kEffectSlots; ++i) {
    const Ps1Address a = (i < 32 ? kEffectBank0.first : kEffectBank1.first) + (i % 32) * kEffectBank0.size;
    const auto& e = ps1_rec<EffectSlot>(a);
    if (!(e.flags & 1)) continue;
    const i16* p = (e.flags & 4) ? e.pos_b : e.pos_a;
    out.push_back(std::to_string(e.kind) + "/" + std::to_string(e.subtype) + " f" + std::to_string(e.flags) + " @" +
                  std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]));
  }
  return out;
}

// One frame of the play step's object part in its order: the player
// distances, the class-0x40, 0x20 and 0x60 walks, then (after `before_pairs`, where
// a test registers what the player's weapon would) the sphere pair pass and
// the frees of the frame. The shadow queue starts empty, as the last frame's
// draw pass leaves it.
inline void kit_object_frame(void (*before_pairs)() = nullptr) {
  ps1_w32(kShadowCountAddr, 0);
  Actor_pools_update_distances();
  Actor_step_pool_40();
  Actor_step_pool_20();
  Actor_step_pool_60();
  if (before_pairs) before_pairs();
  Nearobj_collide_pairs();
  Pool_flush_pending_frees();
}

// One queued effect sprite as its writer left it, before the drawing turns
// its position words into screen corners.
struct KitSprite {
  u32 colour;
  i16 x, y;
  i32 z;
  u16 clut, tpage;
  u16 uv[4];  // corners: top-left, top-right, bottom-left, bottom-right (u low byte, v high)
  u32 half_size;
  u32 flags;
  bool operator==(const KitSprite&) const = default;
};
// How a failed check prints one.
inline void PrintTo(const KitSprite& s, std::ostream* os) {
  char b[160];
  std::snprintf(b, sizeof b, "{%08X @%d,%d,%d clut %04X tpage %04X uv %04X %04X %04X %04X half %u flags %u}", s.colour,
                s.x, s.y, s.z, s.clut, s.tpage, s.uv[0], s.uv[1], s.uv[2], s.uv[3], s.half_size, s.flags);
  *os << b;
}
inline KitSprite kit_sprite_at(Ps1Address p) {
  KitSprite s{};
  s.colour = ps1_r32(p + 0x04);
  s.x = ps1_load<i16>(p + 0x08);
  s.y = ps1_load<i16>(p + 0x0A);
  s.z = ps1_load<i32>(p + 0x10);
  s.clut = c_u16(static_cast<i32>(ps1_r32(p + 0x0C) >> 16));
  s.tpage = c_u16(static_cast<i32>(ps1_r32(p + 0x14) >> 16));
  s.uv[0] = ps1_r16(p + 0x0C);
  s.uv[1] = ps1_r16(p + 0x14);
  s.uv[2] = ps1_r16(p + 0x1C);
  s.uv[3] = ps1_r16(p + 0x24);
  s.half_size = ps1_r32(p + 0x18);
  s.flags = ps1_r32(p + 0x20);
  return s;
}
// The frame's effect sprite queue, in queue order.
inline std::vector<KitSprite> kit_queued_sprites() {
  std::vector<KitSprite> out;
  for (u32 i = 0; i < ps1_r32(kEffectSpriteCountAddr); ++i)
    out.push_back(kit_sprite_at(ps1_r32(kEffectSpriteQueueAddr + 4 * i)));
  return out;
}
