// The title and ending disc: besides the title pack, stage 1's overlay (the
// title task's self-playing run) with its tables at the overlay's addresses:
// area 0's handler, scene 0x47 with its cue rows, camera script and spawn
// record, the drifting sprite actor (the disc's foe model) and the scrolling
// title picture; its XA stream in the boot's stream tables.
#pragma once
#include <vector>

#include "bind/st01.h"
#include "game/core/core.h"
#include "game/stages/st01/st01.h"
#include "tests/game/core/stage_disc.h"
#include "tests/game/core/stage_run.h"
#include "tests/game/kit/scene_kit.h"

namespace title_end_disc {

inline constexpr u32 kTitleStage = 1;
// Stage 1's overlay: its kind tables, its data's tables, free space for the area's lists.
inline constexpr Ps1Address kKinds20 = 0x80100C88, kKindsC0 = 0x80100CD4;
inline constexpr Ps1Address kAreaHandlers = 0x80100F08, kSceneSpawn = 0x80100F1C, kSceneCamera = 0x80100F30,
                            kSceneCues = 0x80100F7C, kSpriteStates = 0x80100F8C, kPictureModes = 0x80101094;
inline constexpr Ps1Address kLists = 0x80102000;
inline constexpr u32 kTitleScene = 0x47;
// The scene's one cue row lasts this many frames, then its end row.
inline constexpr i16 kTitleCueFrames = 900;
// The sprite actor (class 0x20) the scene's spawn record puts in slot 0, and
// the title picture (class 0xC0) in area 0's spawn list.
inline constexpr u8 kSpriteKind = 3, kPictureKind = 1;

// The stream the scene queues, 0x2000001E: group 2, its file 0 (disc file
// kXaFile), pair 30: channel 1 from the file's first sector for kXaSectors.
inline constexpr u32 kTitleStream = 0x2000001E, kXaFile = 31, kXaLba = 1500, kXaChannel = 1, kXaSectors = 60;
// Free boot data for the stream tables' lists (up to 0x8008FBF0 for two files).
inline constexpr Ps1Address kXaLists = 0x8008FAC0;

inline stage_disc::Overlay overlay_01() {
  return {kTitleStage, game_fn_addr(st01::Stg_install_kind_handlers), game_fn_addr(st01::Stg_entry_setup),
          0x80100D5C, 0x80100DA4, 0x80100D88, 0x80100DA8, 0x80100EF8, 0x80100E20, 0, kKinds20, 0, kLists, 0, {}, {}};
}

// The stream tables' rows that name `stream`: its group's file list and
// pair lists (from `lists`), its file's disc file and its pair.
inline void lay_stream(u32 stream, u32 disc_file, u32 channel, u32 sectors, Ps1Address lists) {
  const u32 group = (stream >> 28) & 3, file_no = (stream >> 16) & 0xFFF, pair = stream & 0xFFFF;
  ps1_w32(kXaGroupFileTable + 4 * group, lists);
  ps1_w32(lists + 4 * file_no, disc_file);
  ps1_w32(kXaGroupEntryTable + 4 * group, lists + 0x10);
  // Each file's pair list after the two tables, 0x100 bytes apart.
  const Ps1Address pairs = lists + 0x20 + 0x100 * file_no;
  ps1_w32(lists + 0x10 + 4 * file_no, pairs);
  kit_words(pairs + 8 * pair, {channel << 24, sectors});
}

inline void lay_title_run(KitStage& data, const stage_disc::Overlay& o, Ps1Address rows) {
  // The area-1 exit word the stage kit writes lies on area 0's environment here: this stage has one area.
  ps1_w32(o.exits + 4, 0);
  // The stage's frame slot runs its area handlers; area 0's starts the scene.
  ps1_w32(kStageTriggerTable + 4 * kTitleStage, game_fn_addr(st01::Stg_title_run_entry));
  ps1_w32(kAreaHandlers, game_fn_addr(st01::Stg_title_start_sound));
  ps1_w32(kSceneRoutineTable + 4 * kTitleScene, game_fn_addr(st01::St01_step_scene_47));
  // Its rows: the sprite cue's row, then the end row (naming one of the stage's empty entries).
  KitScenePlay::cues(kSceneCues, {{1, 0, kTitleCueFrames, game_fn_addr(st01::Title_step_intro_sprite_cues)},
                                  {0xFF, 0, -1, game_fn_addr(st01::St01_idle_title_entry_1)}});
  ps1_w32(kSceneCamera, 0xFF000000);  // a camera script that only ends
  SceneSpawnRecord& spawn = ps1_rec<SceneSpawnRecord>(kSceneSpawn);
  spawn = {};
  spawn.slot = 0;
  spawn.kind = kSpriteKind;
  spawn.pool_class = 0x20;
  spawn.x = 0;
  spawn.y = 100;
  spawn.z = 0;
  // Kind 0 is the title objects' (the title task spawns them with the
  // stage's kind table still installed, once the run has handed back).
  ps1_w32(kKinds20, boot_disc::kTitleObjectList);
  // The sprite actor: its kind routine in every slot of its list, its state table.
  const Ps1Address list = kLists + 0x600;
  ps1_w32(kKinds20 + 4 * kSpriteKind, list);
  for (u32 s = 0; s < 8; ++s) ps1_w32(list + 4 * s, game_fn_addr(st01::Stg_title_sprite_update));
  kit_words(kSpriteStates, {game_fn_addr(st01::St01_idle_title_sprite_0), game_fn_addr(st01::Stg_title_sprite_slide)});
  ModelEntryRow model = stage_disc::lay_foe_model(data);
  model.kind = kSpriteKind;
  const u32 n = ps1_r32(kStageModelEntryTableAddr);
  ps1_rec<ModelEntryRow>(kStageModelEntryTableAddr + 4 + 16 * n) = model;
  ps1_w32(kStageModelEntryTableAddr, n + 1);
  // The title picture in area 0's spawn list, in place of the player's row:
  // a title run starts with the player out of play and keeps him so.
  rows -= sizeof(AreaSpawnRow);
  ps1_w32(kKindsC0 + 4 * kPictureKind, game_fn_addr(st01::St01_dispatch_title_picture));
  kit_words(kPictureModes, {game_fn_addr(st01::Stg_title_picture_init), game_fn_addr(st01::Stg_title_picture_scroll)});
  AreaSpawnRow& picture = ps1_rec<AreaSpawnRow>(rows);
  picture = AreaSpawnRow{};
  picture.flags = 1;
  picture.pool_class = 0xC0;
  picture.kind = kPictureKind;
  ps1_w8(rows + sizeof(AreaSpawnRow), 0xFF);
  lay_stream(kTitleStream, kXaFile, kXaChannel, kXaSectors, kXaLists);
}

// Sound groups of noise for an XA track of `sectors` sectors and 8 more:
// the drive reads ahead of where a stream stops.
inline std::vector<u8> xa_groups(u32 sectors, u32 seed) {
  std::vector<u8> groups((sectors + 8) * 2304);
  for (std::size_t i = 0; i < groups.size(); ++i) groups[i] = static_cast<u8>(i * 7 + seed);
  return groups;
}

// Stage 1's disc: its overlay in the title pack (as the first stage's
// opening leaves it in the window before the title shows), its stream.
inline stage_disc::Stage build_title() {
  stage_disc::Layout layout;
  layout.overlay = overlay_01;
  layout.area0 = lay_title_run;
  stage_disc::Stage st = stage_disc::build(layout);
  st.xa.push_back({kXaFile, "TITLE", kXaLba, xa_groups(kXaSectors, 3)});
  return st;
}

}  // namespace title_end_disc
