// Stage overlay 0x0F, the town interiors' talkers: the set-ups of the
// interior talker and the turning talker, the turning talker that turns back
// to its home yaw after each talk, the talker that sets its flag after one
// talk, and the city-hall room's talker that speaks unasked once the entry
// fade is over and moves the story on.
#include <cstdlib>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stages/st0f/st0f.h"

namespace st0f {
namespace {

constexpr Ps1Address kPlayerPos = kPlayerRecordAddr + 0x14;
constexpr Ps1Address kInteriorTalkerAnims = 0x80106138;
constexpr Ps1Address kTurningTalkerAnims = 0x801060F8;
constexpr Ps1Address kGameChoiceByte = kGameStateBlockAddr + 0x78;
// kDrawn is a bit of a record's flags; kHeld is a bit of the player's control_flags, the same 0x40
// that the city-hall entry transition in interiors.cpp sets.
constexpr u8 kDrawn = 0x02, kHeld = 0x40;
constexpr u32 kTurnRate = 0x64, kHomeYaw = 0x348;
constexpr i32 kTalkClip = 8;
enum : i32 { kFacePlayer = 3, kPlain = 2 };

ActorRecord& act(Ps1Address r) { return ps1_rec<ActorRecord>(r); }
PlayerRecord& player() { return ps1_rec<PlayerRecord>(kPlayerRecordAddr); }
i16 rate(Ps1Address r) { return ps1_load<i16>(r + kTurnRate); }
bool camera_moving() { return func_8003A13C() == 1; }
bool window0_open() { return (ps1_r32(kTextStatusWord) & TextStatus::open_bit(0)) != 0; }
bool request_pending() { return ps1_r8(kPlayerMessageRequestAddr) != 0; }
void contact(Ps1Address r) { func_80051B68(r, 1, -1, 0); }

// Drawn, the model, no probe, the scale, on the ground, no colour, the
// animation table, clip 0.
void set_up(Ps1Address r, i16 scale, Ps1Address anims) {
  ActorRecord& a = act(r);
  a.flags |= kDrawn;
  ps1_store<i16>(r + kTurnRate, 128);
  func_8002F9C4(r, 0);
  a.collision_vec = 0;
  for (i16& s : a.scale) s = scale;
  a.colour = 0x4210;
  const i32 h = func_80048E6C(r);
  // The ground height goes into both the whole position and its copy scaled by 65536, so the two
  // agree: a height of -5 gives pos_fx -327680.
  a.pos[1] = c_s16(h);
  a.pos_fx[1] = c_sll(h, 16);
  ps1_w32(r + 0xB0, 0);
  a.unk_10 = static_cast<i32>(anims);
  func_800322A8(r, 0, 0);
}

// One limited step toward the player at the record's turn rate: true once
// facing him and no camera move runs.
bool turned_to_player(Ps1Address r) {
  // The step is applied before the test, so the call that makes the last turn still answers false;
  // the next one gets a step of 0 and answers true if the camera is still.
  const i32 s = func_80031BEC(r + 0x14, kPlayerPos, act(r).angle[1], rate(r));
  act(r).angle[1] = c_s16(c_angle(c_add(act(r).angle[1], s)));
  return s == 0 && !camera_moving();
}

void post(Ps1Address r, i32 options, i32 message) {
  func_80063BC8(r + 0x14, options, 0, message);
  func_800322A8(r, kTalkClip, 0);
}

// Undoes the hold of a talk. The steppers below call it after the message is over and the camera
// has stopped, so the player cannot move during either.
void give_player_back() {
  player().control_flags &= c_u8(~kHeld);
  player().flags |= kDrawn;
}

}  // namespace

// Clearing flag 547 here matters to Stg_select_city_hall_dialogue, which answers 36 while that
// flag is set: a new set-up lets its later messages through. The mode is left to the caller.
void St0f_init_talk_npc(Ps1Address r) {
  ActorRecord& a = act(r);
  a.angle[0] = 0;
  a.angle[1] = 3072;
  a.angle[2] = 0;
  a.vel[0] = 0;
  a.vel[2] = 0;
  set_up(r, 471, kInteriorTalkerAnims);
  Sce_flag_clear(547);
  a.state = 0;
}

i32 St0f_init_turn_sequence_actor(Ps1Address r) {
  ActorRecord& a = act(r);
  a.angle[0] = 0;
  a.angle[2] = 0;
  // The yaw is saved before any turn toward the player changes it; state 4 of the stepper turns
  // back to it.
  ps1_store<i16>(r + kHomeYaw, a.angle[1]);
  set_up(r, 512, kTurningTalkerAnims);
  a.step = 0;
  return 0;
}

// Runs 0 set-up, 1 wait for a talk, 2 turn and speak, 3 wait for the message, 4 turn home, then
// back to 1. It does not return to 0, so the home yaw is not saved again.
i32 Stg_step_player_turn_sequence(Ps1Address r) {
  ActorRecord& a = act(r);
  switch (a.state) {
    case 0:
      St0f_init_turn_sequence_actor(r);
      a.state = 1;
      break;
    case 1:
      if (Stg_talk_npc_wait_select(r) == 1) a.state = 2;
      break;
    case 2:
      if (turned_to_player(r)) {
        // The chooser can set flag 522, so it is called once, on the frame that posts, and not
        // while still turning.
        post(r, kFacePlayer, Stg_select_city_hall_turn_dialogue());
        a.step = 0;
        a.state = 3;
      }
      break;
    case 3:
      // This talker waits on the player's message request byte, where the two below wait for
      // window 0 to close.
      if (!request_pending()) {
        Camera_move_end_scene_restore();
        a.state = 4;
      }
      break;
    case 4: {
      const i32 s = func_80031D5C(ps1_load<i16>(r + kHomeYaw), a.angle[1], rate(r));
      a.angle[1] = c_s16(c_angle(c_add(a.angle[1], s)));
      // Both the turn home and the camera move must be over before the player is released.
      if (s == 0 && !camera_moving()) {
        give_player_back();
        a.state = 1;
      }
      break;
    }
    default:
      break;
  }
  contact(r);
  return 0;
}

// The same cycle as above, but kept in mode rather than state and without the turn home.
i32 St0f_step_npc_face_player_set_flag_204(Ps1Address r) {
  ActorRecord& a = act(r);
  switch (a.mode) {
    case 0:
      St0f_init_talk_npc(r);
      a.mode = 1;
      break;
    case 1:
      if (Stg_talk_npc_wait_select_b(r) == 1) a.mode = 2;
      break;
    case 2:
      if (turned_to_player(r)) {
        post(r, kFacePlayer, 1);
        a.state = 0;
        a.mode = 3;
      }
      break;
    case 3:
      if (!window0_open()) {
        Camera_move_end_scene_restore();
        a.mode = 4;
      }
      break;
    case 4:
      if (!camera_moving()) {
        give_player_back();
        a.mode = 1;
        a.subtype = 0;
        // 516 is 0x204. Stg_select_city_hall_dialogue reads this flag and then gives message 2
        // instead of 1.
        func_8001DA8C(516);
      }
      break;
    default:
      break;
  }
  contact(r);
  return 0;
}

i32 Stg_step_city_hall_message_21(Ps1Address r) {
  ActorRecord& a = act(r);
  switch (a.mode) {
    case 0:
      St0f_init_talk_npc(r);
      a.mode = 1;
      break;
    case 1:
      // No selection is waited for: the talk starts by itself once the fade level reads 0.
      if (fade_work().level == 0) a.mode = 2;
      break;
    case 2:
      if (turned_to_player(r)) {
        Moji_set_price(2000);
        post(r, kPlain, 33);
        a.state = 0;
        a.mode = 3;
      }
      break;
    case 3:
      if (!window0_open()) {
        Camera_move_end_scene_restore();
        a.mode = 4;
      }
      break;
    case 4:
      if (!camera_moving()) {
        give_player_back();
        // Flag 532 keeps the entry transition from holding the player for this scene again, and
        // 547 makes the city-hall chooser answer 36 until the next talker set-up.
        for (const u32 n : {547u, 532u, 588u}) func_8001DA8C(n);
        Sce_flag_select_in_group(739);
        ps1_w8(kGameChoiceByte, 1);
        Scene_add_fade_step(10);
        a.mode = 1;
        a.subtype = 0;
      }
      break;
    default:
      break;
  }
  contact(r);
  return 0;
}

}  // namespace st0f

PC_R4_OVL(st0f, St0f_init_talk_npc, PLACEHOLDER)
PC_R4_OVL(st0f, St0f_init_turn_sequence_actor, PLACEHOLDER)
PC_R4_OVL(st0f, Stg_step_player_turn_sequence, PLACEHOLDER)
PC_R4_OVL(st0f, St0f_step_npc_face_player_set_flag_204, PLACEHOLDER)
PC_R4_OVL(st0f, Stg_step_city_hall_message_21, PLACEHOLDER)
