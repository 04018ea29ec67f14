// The ending disc: stage 0x1E's overlay in the title pack (continued from a
// save), its tables at the overlay's addresses: the area handler row that
// starts scene 0x4C, the scene's cue rows, camera script and twelve spawn
// records (idle actors drawn with the disc's foe model), the kept control
// record's kind, the credits' scroll list with its 165 rows and sprites, the
// credits' pack and both of the scene's XA streams in the boot's stream tables.
// Beside it the epilogue's stage 0x15, whose overlay its own map pack brings:
// the area row that starts scene 0x4A, the scene's cast, cue rows and stream,
// the two backdrop pictures and the clear-time text.
#pragma once
#include <cstring>
#include <vector>

#include "bind/st15.h"
#include "bind/st1e.h"
#include "game/core/core.h"
#include "game/stages/st15/st15.h"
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
  KitScenePlay::cues(kSceneCues, {{0x09, 0, kFirstCueFrames, game_fn_addr(st1e::Ending_cue_09_set_actor_modes)},
                                  {0x1C, 0, -1, game_fn_addr(st1e::Ending_step_script_close)}});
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

// The credits' pack: sprite 1's texels.
inline std::vector<u8> credits_pack() {
  const std::vector<u16> texels(32 * 32, static_cast<u16>(0x1111 * kSpriteTexel));
  return kit::PackBuilder().tiled(320, 256, 1, 1, texels).end();
}

// ---- The epilogue, stage 0x15 ----

inline constexpr Ps1Address kEpKinds20 = 0x80102480, kEpBackgrounds = 0x80102654, kEpAreaRows = 0x80102778,
                            kEpCamera = 0x801027B8, kEpSpawns = 0x80102A00, kEpCues = 0x80102A78;
inline constexpr Ps1Address kEpLists = 0x80110000, kEpOverlayEnd = 0x80111000;
inline constexpr u32 kEpScene = 0x4A, kEpStream = 0x2001000A;
// Its packs and the boot data's pack list naming them.
inline constexpr u32 kEpMapPack = 45, kEpAreaPack = 46;
inline constexpr Ps1Address kEpPackList = 0x8008FEA0;
// The cast: six actors (class 0x20) in scene slots 0-5 that bind the foe's
// model and play its clip, their state 0 idle (entry 11 of the state table);
// the seventh spawn record is the first cue row's bytes, whose class byte
// (the row's duration's high byte) names no pool.
inline constexpr u8 kEpCastKind = 3;
inline constexpr Ps1Address kEpCastStates = 0x80102E88;
// The cue rows: the cast row (the move to area 1, slots 4, 2 and 5 shown)
// for kEpCastFrames, then the close.
inline constexpr i16 kEpCastFrames = 40;
// The close's two pictures: backdrop layers 1 and 2 of area 0's list, each a
// screen of 32 x 32 tiles of one 15-bit texture tile in the page at (640, 0):
// the first picture's at u 0, the second's at u 32, each of one colour.
inline constexpr u16 kPictureColour[2] = {5 << 10 | 20 << 5 | 25, 25 << 10 | 10 << 5 | 5};
inline constexpr u32 kPictureX = 640, kPictureCells = 10, kPictureRows = 8;
inline constexpr u16 kPictureTpage = 2 << 7 | kPictureX / 64;
// The backdrop's slot of the display buffer's table: drawn before the world's
// entry 4, so behind it (the close's view holds no ground).
inline constexpr u8 kPicturePriority = 5;
// The clear-time message (the word at 0x8008CE90 names it): window 0 at
// (kTimeX, kTimeY) calls the fixed time text, whose digits the close writes,
// as message kTimeCall (call-table entry kTimeCall + 1, past the card
// screen's messages, which share the table), then stays open until the close
// ends it.
inline constexpr Ps1Address kClearTimeWord = 0x8008CE90, kClearTimeMessage = kEpLists + 0xC00;
inline constexpr u8 kTimeCall = 47;
inline constexpr u8 kTimeX = 40, kTimeY = 100;
inline constexpr u8 kTimeSeparator = kKitBlank[0];

inline stage_disc::Overlay overlay_15() {
  return {kEpilogueStage, game_fn_addr(st15::Stg_install_kind_handlers), game_fn_addr(st15::Stg_entry_setup),
          kEpBackgrounds, 0x801026E0, 0x801026C0, 0x801026E8, 0x80102760, 0x80102738, 0, kEpKinds20, 0, kEpLists, 0,
          {}, {}};
}

inline void lay_epilogue(KitStage& data, const stage_disc::Overlay&, Ps1Address rows) {
  // The stage's frame slot runs its area row handlers: area 0's starts the scene, area 1's idles (every sub-area's row).
  ps1_w32(kStageTriggerTable + 4 * kEpilogueStage, game_fn_addr(st15::Stg_area_row_handler_run));
  const Ps1Address area_list = kEpLists + 0x700;
  for (u32 sub = 0; sub < 16; ++sub) ps1_w32(kEpAreaRows + 4 * sub, area_list);
  kit_words(area_list, {game_fn_addr(st15::St15_start_scene_4A), game_fn_addr(st15::St15_step_area_01_idle)});
  ps1_w32(kSceneRoutineTable + 4 * kEpScene, game_fn_addr(st15::St15_step_epilogue_exit));
  ps1_w32(kEpCamera, 0xFF000000);  // a camera script that only ends
  KitScenePlay::cues(kEpCues, {{1, 0, kEpCastFrames, game_fn_addr(st15::St15_cue_request_1_and_enable_actor_trio)},
                               {2, 0, -1, game_fn_addr(st15::St15_step_timed_epilogue_transitions)}});
  for (u32 i = 0; i < 6; ++i) {
    SceneSpawnRecord& sp = ps1_rec<SceneSpawnRecord>(kEpSpawns + 20 * i);
    sp = {};
    sp.slot = c_u8(i);
    sp.kind = kEpCastKind;
    sp.pool_class = 0x20;
  }
  const Ps1Address list = kEpLists + 0x600;
  ps1_w32(kEpKinds20 + 4 * kEpCastKind, list);
  for (u32 sl = 0; sl < 8; ++sl) ps1_w32(list + 4 * sl, game_fn_addr(st15::Stg_step_kind_0a_epilogue_actor));
  ps1_w32(kEpCastStates + 4 * 11, game_fn_addr(st15::St15_step_epilogue_actor_mode_01_idle));
  ModelEntryRow model = stage_disc::lay_foe_model(data);
  model.kind = kEpCastKind;
  const u32 n = ps1_r32(kStageModelEntryTableAddr);
  ps1_rec<ModelEntryRow>(kStageModelEntryTableAddr + 4 + 16 * n) = model;
  ps1_w32(kStageModelEntryTableAddr, n + 1);
  // Area 0's backdrop list: layer 0 none, layers 1 and 2 the pictures, hidden until the close shows them.
  const Ps1Address layers = kEpLists + 0x800;
  ps1_w32(kEpBackgrounds, layers);
  for (u32 p = 0; p < 2; ++p) {
    const Ps1Address src = kEpLists + 0x900 + 0x180 * p;
    ps1_w32(layers + 4 * (1 + p), src);
    BackdropLayerSource& l = ps1_rec<BackdropLayerSource>(src);
    l = {};
    l.kind = 1;  // a fixed speed: 0, so the picture stands
    l.width = kPictureCells;
    l.height = kPictureRows;
    l.tpage = kPictureTpage;
    l.red = l.green = l.blue = 128;
    l.priority = kPicturePriority;
    for (u32 c = 0; c < kPictureCells * kPictureRows; ++c) ps1_w32(src + 32 + 4 * c, 32 * p);
  }
  ps1_w8(rows, 0xFF);
  // The stream: pair 10 of the credits' file (its row at 0x8008FC30, free boot data on this disc).
  title_end_disc::lay_stream(kEpStream, kCreditsXa, 1, kXaSectors, title_end_disc::kXaLists);
  // The clear-time message and the fixed time text's separators and return.
  const Ps1Address text = kClearTimeText + 8;
  ps1_w32(kClearTimeWord, kClearTimeMessage);
  ps1_w32(kTextCallTable + 4 * (kTimeCall + 1u), text);
  const u8 message[] = {0x8C, kTimeX, 0, kTimeY, 0, 10, 1, 0x90, kTimeCall, 0x84, 0xFF, 0x7F};
  kit_bytes(kClearTimeMessage, message, sizeof message);
  ps1_w8(text + 2, kTimeSeparator);
  ps1_w8(text + 5, kTimeSeparator);
  ps1_w8(text + 8, 0x91);
}

// The epilogue's map pack brings the font for the clear time and the pictures' texels.
inline void epilogue_map_more(kit::PackBuilder& map) {
  stage_disc::font_chunks(map);
  for (u32 p = 0; p < 2; ++p) map.tiled(static_cast<i32>(kPictureX + 32 * p), 0, 1, 1, std::vector<u16>(32 * 32, kPictureColour[p]));
}

inline stage_disc::Stage build_epilogue() {
  stage_disc::Layout layout;
  layout.overlay = overlay_15;
  layout.area0 = lay_epilogue;
  layout.overlay_end = kEpOverlayEnd;
  layout.map_more = epilogue_map_more;
  layout.map_pack = kEpMapPack;
  layout.area_pack = kEpAreaPack;
  layout.pack_list = kEpPackList;
  layout.overlay_in_map_pack = true;
  return stage_disc::build(layout);
}

// The disc's stages: the ending's (with its streams) and the packs besides
// its own: the credits' and the epilogue's. The epilogue is laid over the
// ending's boot data but otherwise from the RAM the call began with, so its
// packs hold its own stage alone and its boot bytes are only what it adds.
struct Disc {
  stage_disc::Stage stage;
  std::vector<boot_disc::BootDisc::Pack> packs;
};
inline Disc build() {
  const std::vector<u8> fresh(ps1ram, ps1ram + PS1_RAM_SIZE);
  stage_disc::Layout layout;
  layout.overlay = overlay_1e;
  layout.area0 = lay_ending;
  Disc d{stage_disc::build(layout), {}};
  d.stage.xa.push_back({kSceneXa, "ENDING", 1500, title_end_disc::xa_groups(kXaSectors, 5)});
  d.stage.xa.push_back({kCreditsXa, "CREDITS", 1600, title_end_disc::xa_groups(kXaSectors, 9)});
  const u32 boot_end = stage_disc::kBootDataEnd & 0x1FFFFF;
  std::memcpy(ps1ram + boot_end, fresh.data() + boot_end, PS1_RAM_SIZE - boot_end);
  const stage_disc::Stage ep = build_epilogue();
  d.stage.boot.insert(d.stage.boot.end(), ep.boot.begin(), ep.boot.end());
  d.packs = {{kCreditsPack, "CREDITS.PAK", 1450, credits_pack()},
             {kEpMapPack, "MAP15.PAK", 1700, ep.map},
             {kEpAreaPack, "AREA15.PAK", 1950, ep.area}};
  return d;
}

}  // namespace ending_disc
