// Townspeople the player talks to: the talk NPC (a fixed message in window 0
// or the stage's chosen message by request) and the talk object (its spawn
// message by request, and on a zero answer the area's intro again). Each
// waits for the player's check action to pick it, holds him, holds the camera
// on its joint-0 point, talks and gives control back. One body per routine;
// each overlay's rows bind it to that overlay's probe vector, camera points,
// ReachBox and stage routines.
#pragma once
#include "game/actors/records.h"
#include "game/stage/framework/binding.h"

// Where a talker's camera point is handed to the camera hold.
inline constexpr Ps1Address kLocalTalkerCamera = kGameLocalsAddr + 0x480;  // 12 bytes: three s32

namespace stg {

// An overlay's binding. The camera points are three s32 words each, written
// at every selection by the wait link that owns them.
struct Talk {
  Ps1Address probe = 0;     // Stg_talk_npc_setup's probe vector
  Ps1Address camera = 0;    // Stg_talk_npc_wait_select
  Ps1Address camera_b = 0;  // Stg_talk_npc_wait_select_b
  Ps1Address camera_c = 0;  // Stg_talk_npc_wait_select_c
  Ps1Address reach = 0;     // Stg_actor_init_on_floor's ReachBox
  // The talk NPC with a chosen message: the stage's set-up and chooser, and
  // the camera point of the wait link it uses.
  void (*stage_setup)(Ps1Address) = nullptr;
  i32 (*choose_message)() = nullptr;
  Ps1Address request_camera = 0;
};

i32 Stg_talk_npc_setup(Ps1Address r, const Talk& k);
// 1 when the record has taken the player's selection and started the talk
// camera at `camera`; the caller then owns the talk (release, camera restore).
i32 Stg_talk_npc_wait_select(Ps1Address r, Ps1Address camera);
i32 Stg_talk_npc_step(Ps1Address r, const Talk& k);
i32 Stg_talk_npc_step_via_request(Ps1Address r, const Talk& k);
i32 Stg_actor_init_on_floor(Ps1Address r, const Talk& k);
i32 Stg_talk_object_step(Ps1Address r, const Talk& k);

// A stage-06 talker link's words: the subtype table its frame routine
// dispatches by (console routine addresses), the ReachBox its set-up names
// and the target-yaw word its selection writes and its turn reads.
struct Talker {
  Ps1Address subtypes = 0;
  Ps1Address reach = 0;
  Ps1Address target_yaw = 0;
};

// The talker's frame routine and its mode routines (0-4).
i32 Stg_talker_frame_update(Ps1Address r, const Talker& k);
i32 Stg_talker_init_keep_f09(Ps1Address r, const Talker& k);
i32 Stg_talker_wait_select(Ps1Address r, const Talker& k);
i32 Stg_talker_turn_to_player_request(Ps1Address r, const Talker& k);
i32 Stg_talker_wait_request_done(Ps1Address r);
i32 Stg_talker_turn_back_release(Ps1Address r);

}  // namespace stg
