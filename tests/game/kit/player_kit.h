// The player record on a hand-built area: its collision probe record, body
// clips in the clip banks (one flat pose each) and the skeleton, so that clip
// requests, clip steps and the map move run as in play.
#pragma once
#include <vector>

#include "game/actors/actors.h"
#include "tests/game/kit/anim_kit.h"
#include "tests/game/kit/map_kit.h"

inline constexpr Ps1Address kKitPlayerProbe = 0x80097D90;  // where the stage reset points +0x78
inline constexpr Ps1Address kKitPlayerClips = 0x80190000;  // frames, pose lists and poses

struct KitPlayerClip {
  u8 clip;
  std::vector<KitFrame> frames;  // the last frame's control 0xFF holds the clip at its end
};

// Body clips into the banks the player reads (no weapons: the plain banks).
inline void kit_player_clips(const std::vector<KitPlayerClip>& clips) {
  Ps1Address next = kKitPlayerClips;
  auto take = [&](u32 n) {
    const Ps1Address a = next;
    next += (n + 3) & ~3u;
    return a;
  };
  const Ps1Address pose = take(128);
  const auto flat = kit_pose({});
  kit_bytes(pose, flat.data(), 128);
  const Ps1Address skeleton = take(8 * kPlayerJoints);
  ps1_w32(kPlayerSkeletonAddr, skeleton);
  ps1_w32(kPlayerModelScaleAddr, 4096);
  for (const KitPlayerClip& c : clips) {
    const Ps1Address f = take(8 * static_cast<u32>(c.frames.size()));
    u32 keys = 1;
    for (u32 i = 0; i < c.frames.size(); ++i) {
      const KitFrame& k = c.frames[i];
      kit_words(f + 8 * i, {k.keyframe | k.hold << 8 | k.cue << 16 | static_cast<u32>(k.control) << 24, 0});
      if (k.keyframe + 1u > keys) keys = k.keyframe + 1u;
    }
    const Ps1Address list = take(4 * keys);
    for (u32 k = 0; k < keys; ++k) ps1_w32(list + 4 * k, pose);
    ps1_w32(player_clip_word(kPlayerRecordAddr, c.clip), f);
    ps1_w32(player_pose_list_word(kPlayerRecordAddr, c.clip), list);
  }
}

// A clip of n one-frame keyframes whose last frame holds; cue byte `cue` on frame `cue_at`.
inline KitPlayerClip kit_player_clip(u8 clip, u32 n, u32 cue_at = ~0u, u8 cue = 1) {
  KitPlayerClip c{clip, {}};
  for (u32 i = 0; i < n; ++i)
    c.frames.push_back(KitFrame{c_u8(i), 1, c_u8(i == cue_at ? cue : 0), c_u8(i + 1 == n ? 0xFF : 0)});
  return c;
}

inline PlayerRecord& kit_pl() { return ps1_rec<PlayerRecord>(kPlayerRecordAddr); }

// The player record live and stepped at (x, y, z) with its probe record: a
// 40 x 40 body whose feet are `foot` below y. No weapon, life 100.
inline PlayerRecord& kit_player(i32 x, i32 y, i32 z, i16 foot = 0) {
  kit_box(kKitPlayerProbe, -20, 20, -20, 20, -120, foot);
  ps1_w32(kPlayerPresenceMaskAddr, 0x80000000u);
  PlayerRecord& p = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
  p.flags = 1;
  p.enable = 3;
  p.mode = 1;
  p.collision_vec = kKitPlayerProbe;
  const i32 at[3] = {x, y, z};
  for (int a = 0; a < 3; ++a) {
    p.pos[a] = c_s16(at[a]);
    p.pos_fx[a] = c_sll(at[a], 16);
    p.prev_pos[a] = p.pos[a];
    p.prev_pos_fx[a] = p.pos_fx[a];
  }
  ps1_store<i16>(kPlayerRecordAddr + kPlayerLifeAt, 100);
  return p;
}

// The mode table and both action tables as the game data lays them out.
inline void kit_player_action_tables() {
  kit_words(kPlayerModeTableAddr, {game_fn_addr(Actor_mode_init), game_fn_addr(Actor_action_step),
                                   game_fn_addr(Actor_state_save), game_fn_addr(Actor_step_scripted_pose)});
  kit_words(kPlayerActionStepTableAddr,
            {game_fn_addr(Actor_action_stand), game_fn_addr(Actor_action_walk),
             game_fn_addr(Actor_action_turn_in_place), game_fn_addr(Actor_action_steer_forward),
             game_fn_addr(Actor_action_held_turn), game_fn_addr(Actor_action_snap_turn),
             game_fn_addr(Actor_action_side_step), game_fn_addr(Actor_action_jump),
             game_fn_addr(Actor_action_jump_land), game_fn_addr(Actor_action_leap_sideways),
             game_fn_addr(Actor_action_clear_obstruction), game_fn_addr(Actor_action_slide_from_hit),
             game_fn_addr(Actor_action_reel_from_hit), game_fn_addr(Actor_action_step_ledge),
             game_fn_addr(Actor_action_aim_target), game_fn_addr(Actor_action_hold_saved_pose),
             game_fn_addr(Actor_action_hold_for_scene), game_fn_addr(Actor_action_start_anim_33),
             game_fn_addr(Actor_action_start_anim_34), game_fn_addr(Actor_action_start_anim_35),
             game_fn_addr(Actor_action_start_anim_36)});
  // Row 8 is the jump's own: the landing phases end in the step routine.
  kit_words(kPlayerActionTransitionTableAddr,
            {game_fn_addr(Actor_action_choose_idle), game_fn_addr(Actor_action_choose_standing),
             game_fn_addr(Actor_action_choose_by_facing), game_fn_addr(Actor_action_check_steer_release),
             game_fn_addr(Actor_action_choose_followup), game_fn_addr(Actor_action_first_nop_5),
             game_fn_addr(Actor_action_choose_after_side_step), game_fn_addr(Actor_action_choose_jump_followup),
             game_fn_addr(Actor_action_choose_jump_followup), game_fn_addr(Actor_action_first_nop_9),
             game_fn_addr(Actor_action_first_nop_10), game_fn_addr(Actor_action_try_phase_two_leap),
             game_fn_addr(Actor_action_first_nop_12), game_fn_addr(Actor_check_floor_drop),
             game_fn_addr(Actor_action_check_aim_exit), game_fn_addr(Actor_action_first_nop_15),
             game_fn_addr(Actor_action_first_nop_16), game_fn_addr(Actor_action_first_nop_17),
             game_fn_addr(Actor_action_first_nop_18), game_fn_addr(Actor_action_first_nop_19),
             game_fn_addr(Actor_action_first_nop_20)});
}
