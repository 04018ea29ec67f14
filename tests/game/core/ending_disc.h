// The ending disc: stage 0x1E's overlay in the title pack (continued from a
// save), its tables at the overlay's addresses: the area handler row that
// starts scene 0x4C, the scene's cue rows, camera script and twelve spawn
// records (idle actors drawn with the disc's foe model), the kept control
// record's kind, the credits' scroll list with its 165 rows and sprites, the
// credits' pack and both of the scene's XA streams in the boot's stream tables.
#pragma once
#include <vector>

#include "bind/st1e.h"
#include "game/core/core.h"
#include "game/stages/st1e/st1e.h"
#include "tests/game/core/stage_disc.h"
#include "tests/game/core/title_end_disc.h"

namespace ending_disc {

inline constexpr u32 kStage = 0x1E, kEpilogueStage = 0x15;
inline constexpr Ps1Address kKinds20 = 0x80103DC8, kKindsC0 = 0x801040C8, kEffectKinds = 0x8010403C;
inline constexpr Ps1Address kAreaRows = 0x8010440C, kSceneCamera = 0x8010444C, kSceneSpawns = 0x8010487C,
                            kSceneCues = 0x8010496C, kListSprites = 0x80105330, kListRows = 0x8010563C,
                            kListModes = 0x801058DC;
inline constexpr Ps1Address kLists = 0x80110000;
inline constexpr u32 kScene = 0x4C;
// The cast's kind (class 0x20), the kept control record's (class 0xC0), the list's (stage effect).
inline constexpr u8 kCastKind = 3, kControlKind = 6, kListKind = 0x22;
// The first cue row (slots 2 and 3 to their states) lasts this many frames, then the close's row.
inline constexpr i16 kFirstCueFrames = 40;
// The credits: 165 rows, row i sprite 1 in column i mod 3 with no empty
// lines: 18 frames a row. Sprite 1 is 64 texels wide and 16 lines tall of
// texel index 5 in the 4-bit page at (320, 256), which the credits' pack
// (data pack 203) brings.
inline constexpr u32 kListRowCount = 165, kListFrames = 18 * kListRowCount;
inline constexpr u32 kCreditsPack = 203, kSpriteTexel = 5;
// The streams: the scene's 0x2000001D (group 2, file 0, pair 0x1D) and the
// credits' 0x20010000 (group 2, file 1, pair 0), on channel 1 of disc files 31 and 32.
inline constexpr u32 kSceneStream = 0x2000001D, kCreditsStream = 0x20010000;
inline constexpr u32 kSceneXa = 31, kCreditsXa = 32, kXaSectors = 60;
// Free overlay space for the card screen's texts of the continue.
inline constexpr Ps1Address kCardTexts = 0x80114000;

inline stage_disc::Overlay overlay_1e() {
  return {kStage,     game_fn_addr(st1e::Stg_install_object_tables), game_fn_addr(st1e::Stg_entry_setup),
          0x80104190, 0x8010426C, 0x80104238, 0x80104288, 0x801043B8, 0x801043A0, 0, kKinds20, 0, kLists, 0, {}, {}};
}

inline void lay_ending(KitStage& data, const stage_disc::Overlay&, Ps1Address rows) {
  // The stage's frame slot runs its area row handlers: area 0's starts the scene (every sub-area's row).
  ps1_w32(kStageTriggerTable + 4 * kStage, game_fn_addr(st1e::Stg_area_row_handler_run));
  const Ps1Address area_list = kLists + 0x700;
  for (u32 sub = 0; sub < 16; ++sub) ps1_w32(kAreaRows + 4 * sub, area_list);
  ps1_w32(area_list, game_fn_addr(st1e::Ending_start_scene));
  ps1_w32(kSceneRoutineTable + 4 * kScene, game_fn_addr(st1e::Stg_step_scene_controller));
  ps1_w32(kSceneCamera, 0xFF000000);  // a camera script that only ends
  const struct {
    u8 cue;
    i16 duration;
    u32 handler;
  } cues[] = {{0x09, kFirstCueFrames, game_fn_addr(st1e::Ending_cue_09_set_actor_modes)},
              {0x1C, -1, game_fn_addr(st1e::Ending_step_script_close)}};
  for (u32 i = 0; i < 2; ++i) {
    SceneCueRecord& r = ps1_rec<SceneCueRecord>(kSceneCues + 8 * i);
    r.cue = cues[i].cue;
    r.sub_cue = 0;
    r.duration = cues[i].duration;
    ps1_w32(kSceneCues + 8 * i + 4, cues[i].handler);
  }
  // The cast: twelve idle actors in slots 0-11, drawn with the foe's model.
  for (u32 i = 0; i < 12; ++i) {
    SceneSpawnRecord& s = ps1_rec<SceneSpawnRecord>(kSceneSpawns + 20 * i);
    s = {};
    s.slot = c_u8(i);
    s.kind = kCastKind;
    s.pool_class = 0x20;
  }
  const Ps1Address list = kLists + 0x600;
  ps1_w32(kKinds20 + 4 * kCastKind, list);
  for (u32 s = 0; s < 8; ++s) ps1_w32(list + 4 * s, game_fn_addr(st1e::Ending_step_actor_movement_mode_00_idle));
  ModelEntryRow model = stage_disc::lay_foe_model(data);
  model.kind = kCastKind;
  const u32 n = ps1_r32(kStageModelEntryTableAddr);
  ps1_rec<ModelEntryRow>(kStageModelEntryTableAddr + 4 + 16 * n) = model;
  ps1_w32(kStageModelEntryTableAddr, n + 1);
  ps1_w32(kKindsC0 + 4 * kControlKind, game_fn_addr(st1e::Ending_step_actor_movement_mode_00_idle));
  // The credits' scroll list: its kind, modes, sprite and rows.
  ps1_w32(kEffectKinds + 4 * kListKind, game_fn_addr(st1e::St1e_dispatch_sprite_scroll));
  kit_words(kListModes, {game_fn_addr(st1e::Stg_init_sprite_scroll), game_fn_addr(st1e::Stg_scroll_sprite_list),
                         game_fn_addr(st1e::Stg_finish_sprite_scroll)});
  const u8 sprite[4] = {0, 0, 64, 0x15};
  kit_bytes(kListSprites + 4, sprite, 4);
  for (u32 i = 0; i < kListRowCount; ++i) {
    u8 row[4] = {0, 0, 0, 0};
    row[i % 3] = 1;
    kit_bytes(kListRows + 4 * i, row, 4);
  }
  ps1_w8(rows, 0xFF);
  title_end_disc::lay_stream(kSceneStream, kSceneXa, 1, kXaSectors, title_end_disc::kXaLists);
  title_end_disc::lay_stream(kCreditsStream, kCreditsXa, 1, kXaSectors, title_end_disc::kXaLists);
}

inline stage_disc::Stage build() {
  stage_disc::Layout layout;
  layout.overlay = overlay_1e;
  layout.area0 = lay_ending;
  stage_disc::Stage st = stage_disc::build(layout);
  st.xa.push_back({kSceneXa, "ENDING", 1500, title_end_disc::xa_groups(kXaSectors, 5)});
  st.xa.push_back({kCreditsXa, "CREDITS", 1600, title_end_disc::xa_groups(kXaSectors, 9)});
  return st;
}

// The credits' pack: sprite 1's texels.
inline std::vector<u8> credits_pack() {
  const std::vector<u16> texels(32 * 32, static_cast<u16>(0x1111 * kSpriteTexel));
  return kit::PackBuilder().tiled(320, 256, 1, 1, texels).end();
}

}  // namespace ending_disc
