// Scene cue scripts: lists of 8-byte records that say which cue and sub-cue of
// a cut scene run for how many frames, stepped once a frame by the stage's
// scene code; the scene camera and the stage scripts read the counters.
#pragma once
#include "game/core/gamecode.h"

inline constexpr Ps1Address kSceneWorkAddr = 0x800C4C48;
inline constexpr Ps1Address kSceneCameraScriptAddr = 0x800BC7F0;  // u32: the scene camera's script

struct SceneCueRecord {
  /* 0x00 */ u8 cue;
  /* 0x01 */ u8 sub_cue;
  /* 0x02 */ i16 duration;  // frames; -1: the last record, it stays
  /* 0x04 */ u8 handler_data[4];
};
QOR_AT(SceneCueRecord, cue, 0x00);
QOR_AT(SceneCueRecord, sub_cue, 0x01);
QOR_AT(SceneCueRecord, duration, 0x02);
QOR_AT(SceneCueRecord, handler_data, 0x04);
QOR_SIZE(SceneCueRecord, 8);

struct SceneWork {
  /* 0x00 */ u8 active;
  /* 0x01 */ u8 scene_id;
  /* 0x02 */ u8 pad_02[2];
  /* 0x04 */ u32 unk_04;
  /* 0x08 */ u8 cue;
  /* 0x09 */ u8 sub_cue;
  /* 0x0A */ u8 unk_0a;
  /* 0x0B */ u8 unk_0b;
  /* 0x0C */ u32 unk_0c;
  /* 0x10 */ u32 frames_in_record;
  /* 0x14 */ u32 frames_in_script;
  /* 0x18 */ u32 frames_in_cue;
  /* 0x1C */ u32 frames_in_sub_cue;
  /* 0x20 */ u8 pad_20[4];
  /* 0x24 */ u32 slots[32];  // console address of the record spawned into each scene slot
  /* 0xA4 */ u32 cursor;     // the current SceneCueRecord
};
QOR_AT(SceneWork, active, 0x00);
QOR_AT(SceneWork, scene_id, 0x01);
QOR_AT(SceneWork, unk_04, 0x04);
QOR_AT(SceneWork, cue, 0x08);
QOR_AT(SceneWork, sub_cue, 0x09);
QOR_AT(SceneWork, unk_0a, 0x0A);
QOR_AT(SceneWork, unk_0b, 0x0B);
QOR_AT(SceneWork, unk_0c, 0x0C);
QOR_AT(SceneWork, frames_in_record, 0x10);
QOR_AT(SceneWork, frames_in_script, 0x14);
QOR_AT(SceneWork, frames_in_cue, 0x18);
QOR_AT(SceneWork, frames_in_sub_cue, 0x1C);
QOR_AT(SceneWork, slots, 0x24);
QOR_AT(SceneWork, cursor, 0xA4);
QOR_SIZE(SceneWork, 0xA8);

void Scene_start_script(Ps1Address records, Ps1Address camera_script);
void Scene_reset_script_counters();
i32 Scene_step_script_record();
u8 func_8001F158();  // moves to the next record at once
