/*
 * Keeps a cursor on the current cue record in SceneWork and copies that record's cue and sub-cue
 * out beside the frame counters. Starting a script leaves the counters alone, so the reset is a
 * call of its own, and it has to come first because it also zeroes the cue and sub-cue.
 */
#include "game/core/scene_script.h"

namespace {

SceneWork& work() { return ps1_rec<SceneWork>(kSceneWorkAddr); }

u8 advance_record(SceneWork& w) {
  w.cursor = static_cast<u32>(c_add(static_cast<i32>(w.cursor), 8));
  const auto& next = ps1_rec<SceneCueRecord>(w.cursor);
  if (next.cue != w.cue) {
    w.frames_in_cue = 0;
    w.frames_in_sub_cue = 0;
  }
  if (next.sub_cue != w.sub_cue) w.frames_in_sub_cue = 0;
  w.cue = next.cue;
  w.sub_cue = next.sub_cue;
  w.frames_in_record = 0;
  return w.sub_cue;
}

}  // namespace

void Scene_start_script(Ps1Address records, Ps1Address camera_script) {
  auto& w = work();
  const auto& first = ps1_rec<SceneCueRecord>(records);
  w.cursor = records;
  w.cue = first.cue;
  w.sub_cue = first.sub_cue;
  ps1_w32(kSceneCameraScriptAddr, camera_script);
}
PC_R4_FN(Scene_start_script, PLACEHOLDER)

void Scene_reset_script_counters() {
  auto& w = work();
  w.cue = 0;
  w.sub_cue = 0;
  w.frames_in_record = 0;
  w.frames_in_cue = 0;
  w.frames_in_sub_cue = 0;
}
PC_R4_FN(Scene_reset_script_counters, PLACEHOLDER)

i32 Scene_step_script_record() {
  auto& w = work();
  w.frames_in_script += 1;
  w.frames_in_cue += 1;
  w.frames_in_sub_cue += 1;
  const u32 f = ++w.frames_in_record;
  const i32 duration = ps1_rec<SceneCueRecord>(w.cursor).duration;
  // The test is for equality after counting, so a record of 3 frames moves on in its third step.
  // The result is the duration while the record holds, and the new sub-cue once it moves on.
  if (duration == -1 || f != static_cast<u32>(duration)) return duration;
  return advance_record(w);
}
PC_R4_FN(Scene_step_script_record, PLACEHOLDER)

u8 func_8001F158() { return advance_record(work()); }
PC_R4_FN(func_8001F158, 0x8001F158)
