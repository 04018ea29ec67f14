/*
 * Brings a stage and then an area into play by running table routines picked by the stage number
 * and queuing disc packs. The stage step loads the map pack and the area pack together when the
 * map changes; the area step afterwards loads an area pack that is still missing and resets the
 * per-area work. Both compare against the loaded pack numbers in the game block, so the stage step
 * has to come first. The table lookups, the halfword copy and the fade effect work directly on
 * console memory addresses.
 */
#include "game/core/stage_entry.h"

#include <cstring>

#include "console/gte/geom.h"
#include "game/actors/actors.h"
#include "game/core/core.h"

namespace {

// Going through u8 keeps the index in 0 to 255, so a negative stage byte cannot index in front of
// a table.
u32 current_stage() { return static_cast<u8>(game_block().stage); }

void run_stage_routine(Ps1Address table, const char* what) {
  game_table_fn<void()>(table, current_stage(), what)();
}

// The table holds one pointer per stage. In the list it points to, halfword 0 is the map pack and
// area 2, for example, sits at byte 2 + 4 = 6; a negative entry means no pack.
Ps1Address pack_list(u32 stage) { return ps1_r32(kStagePackLists + 4 * stage); }
i16 area_pack(u32 stage, u32 area) { return static_cast<i16>(ps1_r16(pack_list(stage) + 2 + 2 * area)); }

// The level must not exceed 255, or it spills into the next channel; 128 gives 0x02808080.
u32 grey(u32 level) { return 0x02000000u | level << 16 | level << 8 | level; }

}  // namespace

void Stage_main_step() {
  auto& b = game_block();
  const u32 stage = current_stage();
  Stage_copy_halfwords(static_cast<i32>(stage));
  run_stage_routine(kStageSetupTable, "stage first set-up table");
  Sound_select_reverb_preset(ps1_r16(kStageReverbPresets + 2 * stage));
  const i16 map = static_cast<i16>(ps1_r16(pack_list(stage)));
  // With the same map still loaded the whole block is skipped, area pack included;
  // Stage_enter_selected_area then loads a differing area.
  if (map != b.loaded_map_pack) {
    b.loaded_map_pack = map;
    Memory_range_zero(kTileIndexAddr, kTileIndexLast);
    // MENDED: the map pack was queued even when negative (a stage without one);
    // it gets the test the area pack has.
    if (map >= 0) Cd_enqueue_6(static_cast<u32>(map));
    const i16 area = area_pack(stage, b.area);
    b.loaded_area_pack = area;
    if (area >= 0) Cd_enqueue_6(static_cast<u32>(area));
    // The packs are only queued above, so the index set-up has to wait until the queue has
    // drained.
    Cd_yield_until_idle();
    Stage_idx_hed_init();
    Stage_idx_apply_choices();
  }
  run_stage_routine(kStageEntryTable, "stage entry table");
  Scene_transition_reset(b.start_flags & kStartContinue);
  b.stage_entry_count = c_u16(b.stage_entry_count + 1);
  // Any other stage rearms both choice set-ups; entering 5, 6 or 15 leaves them as they were.
  if (stage != 5 && stage != 6 && stage != 15) {
    b.choice_setup_stage5 = 1;
    b.choice_setup_stage6 = 1;
  }
  std::memset(b.trigger_bits, 0, sizeof b.trigger_bits);
  Stage_image_set_stp_bits();
}
PC_R4_FN(Stage_main_step, PLACEHOLDER)

void Stage_enter_selected_area() {
  auto& b = game_block();
  const u32 stage = current_stage();
  Stage_copy_halfwords(static_cast<i32>(stage));
  run_stage_routine(kStageSetupTable, "stage first set-up table");
  // The request mode is read again after the wait and the area routine,
  // either of which may change it.
  const auto move = [] { return stage_change_request().mode == kRequestMove; };
  if (!move()) {
    const i16 area = area_pack(stage, b.area);
    // When the stage step has just loaded this area's pack the numbers match, and it is not queued
    // twice.
    if (area >= 0 && area != b.loaded_area_pack) {
      b.loaded_area_pack = area;
      Cd_enqueue_6(static_cast<u32>(area));
    }
    Stage_sync_player_sounds();
    Cd_yield_until_idle();
    func_8002EE90(1022, 128);
    Pool_flush_pending_frees();
  }
  run_stage_routine(kStageAreaTable, "stage area table");
  auto& p = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
  if (ps1_rec<SceneWork>(kSceneWorkAddr).active == 0) {
    ps1_w8(0x1F800074, 0);
    if (!move()) {
      p.control_flags &= static_cast<u8>(~0x40);
      ps1_w32(kPlayerRecordAddr + 0x08, 0);
    }
  }
  // A negative arming leaves the halfword alone and zero clears it. Otherwise unk_173 fills the
  // high byte and the selected weapon the low one: 3 and 5 give 0x0305, or 0x0300 with the special
  // weapon off.
  if (p.arming >= 0) {
    const u32 arms = p.arming == 0 ? 0 : (u32{p.unk_173} << 8) | (p.arming_special != 0 ? p.weapon_selected : 0u);
    ps1_w16(kPlayerRecordAddr + 0x170, static_cast<u16>(arms));
  }
  Stage_reset_low_work();
  Hit_queues_reset();
  Nearobj_state_clear();
  Debug_menu_clear_root_word();
  Fade_build_darkened_palettes();
  b.tile_prop_counter = 0;
  Sce_flag_clear(511);
}
PC_R4_FN(Stage_enter_selected_area, PLACEHOLDER)

void Stage_idle_entry_setup() {}
PC_R4_FN(Stage_idle_entry_setup, PLACEHOLDER)

void Stage_copy_halfwords(i32 stage) {
  const auto& row = ps1_rec<StageHalfwordRow>(kStageHalfwordRows + sizeof(StageHalfwordRow) * static_cast<u32>(stage));
  // A count of zero or less marks a stage with nothing to copy.
  if (row.count < 1) return;
  // MENDED: the count and both addresses come from data; the copy is checked to
  // lie whole inside console memory.
  const std::size_t bytes = 2u * static_cast<u32>(row.count);
  void* dst = ps1_to_host(row.destination);
  const void* src = ps1_to_host(row.source);
  ps1_check_span("Stage_copy_halfwords source", src, bytes);
  ps1_check_span("Stage_copy_halfwords destination", dst, bytes);
  // Source and destination may overlap, which memmove allows.
  std::memmove(dst, src, bytes);
}
PC_R4_FN(Stage_copy_halfwords, PLACEHOLDER)

void Stage_reset_low_work() {
  // The end address is included: 256 words, 1024 bytes.
  for (Ps1Address a = 0x8015BC00; a <= 0x8015BFFC; a += 4) ps1_w32(a, 0);
  ps1_w32(0x800987D8, 0);
  ps1_w32(0x800988FC, 0);
  ps1_w8(0x1F800075, 0);
  ps1_w16(0x1F800004, 0);
  ps1_w16(0x1F800006, 3584);  // far limit
  ps1_w16(0x1F800076, 3584);  // depth limit
}
PC_R4_FN(Stage_reset_low_work, PLACEHOLDER)

void Stage_select_kind_tables() {
  // Mode 2 moves all four pointers by the same distance, so the first becomes 0x8008F060.
  const u32 shift = game_block().mode == 2 ? 668 : 0;
  ps1_w32(0x80098844, 0x8008EDC4 + shift);
  ps1_w32(0x8009884C, 0x8008EF64 + shift);
  ps1_w32(0x80098928, 0x8008EFC4 + shift);
  ps1_w32(0x8009892C, 0x8008F048 + shift);
}
PC_R4_FN(Stage_select_kind_tables, PLACEHOLDER)

void Stage_node_pair_read(Ps1Address out, Ps1Address model_set, u32 slot, u32 entry) {
  const Ps1Address list = 0x80000000u | (ps1_r32(model_set + 4 * (slot + 6)) & 0x00FFFFFFu);
  const u32 header = ps1_r32(list);
  // The header's low byte counts the words to skip before the 8-byte pairs. With 3 words, entry 2
  // starts at list + 4 + 12 + 16.
  const Ps1Address pair = list + 4 + 4 * (header & 0xFF) + 8 * entry;
  const u32 first = ps1_r32(pair), second = ps1_r32(pair + 4);
  ps1_w32(out + 0, header);
  // The top byte of the second word carries a separate value, so it is split off before the
  // address is masked.
  ps1_w32(out + 4, second >> 24);
  ps1_w32(out + 8, 0x80000000u | (first & 0x00FFFFFFu));
  ps1_w32(out + 12, 0x80000000u | (second & 0x00FFFFFFu));
}
PC_R4_FN(Stage_node_pair_read, PLACEHOLDER)

void Stage_fade_step(Ps1Address effect) {
  ps1_rec<EffectSlot>(effect);  // the whole slot lies in RAM
  i16& scale = *reinterpret_cast<i16*>(ps1_to_host(effect + 0x3E));
  i16& speed = *reinterpret_cast<i16*>(ps1_to_host(effect + 0x44));
  i16& accel = *reinterpret_cast<i16*>(ps1_to_host(effect + 0x46));
  u8& level = *static_cast<u8*>(ps1_to_host(effect + 0x0A));
  const auto set_colour = [&](u32 c) { ps1_w32(effect + 0x40, c); };
  // Advances the effect's state byte. The cases that return through here skip the turn and the
  // matrix rebuild at the bottom.
  const auto end = [&]() { ps1_w8(effect + 0x08, c_u8(ps1_r8(effect + 0x08) + 1)); };
  // Speed takes the acceleration first, so the new speed already counts in this step's scale.
  speed = c_s16(speed + accel);
  scale = c_s16(scale + speed);
  const i32 row = static_cast<i8>(ps1_r8(effect + 0x0D));
  switch (ps1_r8(effect + 0x03) & 0xF) {
    case 1: {
      if (scale <= 0) return end();
      const i32 f = static_cast<i16>(ps1_r16(kFadeRowsB + 8 * row));
      if (speed <= 0 && scale <= f) {
        // Starts at 96 when the scale reaches f and hits black at a quarter of it: f 400 and scale
        // 200 give 96 - 64 = 32. f cannot be zero here, since 0 < scale <= f.
        const i32 v = c_sub(96, c_div(c_mul(c_sub(f, scale), 128), f));
        set_colour(v > 255 ? grey(255) : v < 0 ? grey(0) : grey(static_cast<u32>(v)));
      } else {
        set_colour(grey(128));
      }
      break;
    }
    case 2: {
      if (speed <= 0) return end();
      const i32 limit = static_cast<i16>(ps1_r16(kFadeRowsC + 8 * row));
      if (scale > limit) {
        level = c_u8(level + static_cast<i8>(ps1_r8(kFadeRowsC + 8 * row + 2)));
        set_colour(level > 128 ? grey(0) : grey(128u - level));
      } else {
        set_colour(grey(128));
      }
      break;
    }
    case 4:
      if (speed > 0) {
        set_colour(grey(128));
      } else if (scale <= 99) {
        scale = 0;
        speed = -20;
        return end();
      } else {
        // Replaces the accelerated speed, so shrinking runs at a steady 20 per step, dimming from
        // 128 at scale 1024.
        speed = -20;
        set_colour(scale > 1024 ? grey(128) : grey(static_cast<u32>(scale / 8)));
      }
      break;
    case 5:
      if (speed <= 129) {
        level = c_u8(level + 1);
        if (level > 7) {
          level = 8;
          set_colour(grey(0));
          return end();
        }
        // Levels 1 to 7 give 112 down to 16; the eighth step is black and ends the effect.
        set_colour(grey((8u - level) * 16));
      }
      break;
    case 6:
      if (scale <= 2048) {
        set_colour(grey(128));
      } else {
        // From level 0 the brightness falls 118, 108 and so on to 8; the thirteenth step reaches
        // 130 and ends.
        level = c_u8(level + 10);
        if (level > 128) set_colour(grey(0));
        if (level >= 128) {
          scale = 0;
          return end();
        }
        set_colour(grey(128u - level));
      }
      break;
    default: {  // 0, 3 and above 6
      if (speed > 0) {
        set_colour(grey(128));
        break;
      }
      const i32 end_size = static_cast<i16>(ps1_r16(kFadeRowsA + 8 * row));
      if (scale < end_size) {
        scale = 0;
        return end();
      }
      // Growth is over: the acceleration is dropped and the row's speed takes over for the
      // shrinking.
      accel = 0;
      speed = static_cast<i16>(ps1_r16(kFadeRowsA + 8 * row + 2));
      if (scale <= static_cast<i16>(ps1_r16(kFadeRowsA + 8 * row + 4))) {
        // A zero scale ends in the divide trap, as on the console.
        const i32 v = c_div(c_mul(c_sub(scale, end_size), 128), scale);
        set_colour(grey(v < 0 ? 0u : static_cast<u32>(v)));
      } else {
        set_colour(grey(128));
      }
      break;
    }
  }
  // 128 units are 1/32 of a full turn of 4096, so the byte wrapping from 255 to 0 causes no jump.
  const u8 turn = c_u8(ps1_r8(effect + 0x0B) + 1);
  ps1_w8(effect + 0x0B, turn);
  auto& m = ps1_rec<GteMatrix>(effect + 0x18);
  m = GteMatrix{};
  // The scale has to be on the diagonal before RotMatrixY, which turns the matrix it is given.
  m.m[0][0] = m.m[1][1] = m.m[2][2] = scale;
  RotMatrixY(128 * turn, &m);
}
PC_R4_FN(Stage_fade_step, PLACEHOLDER)
