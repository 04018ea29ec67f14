// Stand-ins for the player's action step and the two helpers it lends the
// reactions, until the action machine is built: the step below does what the
// action step does each frame (start-of-frame copies, hit read, step routine,
// body clip layer, map move), with the step routines the test names.
#pragma once
#include <map>

#include "tests/game/kit/player_kit.h"
#include "tests/game/kit/stage_kit.h"

using KitStepRoutine = void (*)(Ps1Address);

inline PlayerRecord& kit_pl() { return ps1_rec<PlayerRecord>(kPlayerRecordAddr); }

inline void kit_player_action_frame(const std::map<u8, KitStepRoutine>& routines) {
  constexpr Ps1Address P = kPlayerRecordAddr;
  PlayerRecord& p = kit_pl();
  for (int a = 0; a < 3; ++a) {
    p.prev_pos[a] = p.pos[a];
    p.prev_pos_fx[a] = p.pos_fx[a];
    p.prev_angle[a] = p.angle[a];
  }
  anim_state(P).prev_clip = anim_state(P).clip;
  p.unk_75 = p.airborne;
  if (p.hit_state == 0) {
    Player_hit_react(P);
  } else if (p.hit_state > 0) {
    if (--kit_pl().blink_frames == 0xFF) {
      ps1_w8(P + kPlayerHitSideAt, 0);
      kit_pl().hit_state = 0;
    }
  }
  kit_pl().hit_word = 0;
  const auto it = routines.find(kit_pl().state);
  if (kit_pl().mode == 1 && it != routines.end()) it->second(P);
  AnimState& an = anim_state(P);
  if (an.clip == an.prev_clip)
    Actor_anim_step_primary(P);
  else
    Actor_anim_start(P, an.clip, an.keyframe);
  func_8004B414(P);
}
