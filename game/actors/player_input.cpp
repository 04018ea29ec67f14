#include "game/actors/player_input.h"

#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"

namespace {

// The debug page and the start menu offer two layouts; the table holds no more.
constexpr i32 kPadLayoutCount = 2;
constexpr u32 kStoryFlagNoTriggers = 512;
constexpr u8 kActionDash = 3, kActionFall = 7, kActionJumpRun = 8, kActionAim = 14;

PlayerRecord& rec(Ps1Address record) { return ps1_rec<PlayerRecord>(record); }

bool takes_part(const PlayerRecord& p) { return (p.flags & 1) && (p.enable & 1); }

// The four input halves of a pad record or a scripted block (held, pressed,
// released, double-tapped); the last-held half is not copied.
void copy_input(PlayerRecord& p, Ps1Address block) {
  const PadState& s = ps1_rec<PadState>(block);
  p.input[0] = s.held;
  p.input[1] = s.pressed;
  p.input[2] = s.released;
  p.input[3] = s.double_tap;
}

}  // namespace

void Player_step_input() {
  PlayerRecord& p = rec(kPlayerRecordAddr);
  if (takes_part(p)) {
    const u8 c = p.control_flags;
    if (c & PlayerControl::kNoInput) {
      std::memset(p.input, 0, sizeof p.input);
    } else {
      copy_input(p, (c & PlayerControl::kScripted) ? ScriptedPadInput::kPlayer : kPadState1);
    }
    if ((c & (PlayerControl::kNoInput | PlayerControl::kScripted)) && (c & PlayerControl::kRestoreSaved)) {
      std::memcpy(p.pos, p.saved_pos, 8);
      std::memcpy(p.pos_fx, p.saved_pos_fx, 16);
      std::memcpy(p.angle, p.saved_angle, 8);
      p.control_flags = static_cast<u8>(p.control_flags & ~PlayerControl::kRestoreSaved);
    }
    Actor_mode_step(kPlayerRecordAddr);
  }
  PlayerRecord& q = rec(kPlayerRecord1Addr);
  if (takes_part(q)) {
    // The second record never reads pad 2: stage scripts drive it.
    if (q.control_flags & PlayerControl::kNoInput) {
      std::memset(q.input, 0, sizeof q.input);
    } else {
      copy_input(q, ScriptedPadInput::kSecond);
    }
    Actor_mode_step(kPlayerRecord1Addr);
  }
}
PC_R4_FN(Player_step_input, PLACEHOLDER)

void Player_records_update() {
  for (const Ps1Address r : {kPlayerRecordAddr, kPlayerRecord1Addr}) {
    PlayerRecord& p = rec(r);
    if (!takes_part(p)) continue;
    Actor_frame_update(r);
    if (p.no_hit != 0 || p.hit_state != 0) continue;
    // Joint 8 is the centre of the body sphere; the contact point is kept.
    func_800341BC(r + offsetof(PlayerRecord, joint_pos) + 8 * 8, 32, 0, u32{p.id} << 13, p.id,
                  r + offsetof(PlayerRecord, hit_word), 0x2000000, 0x800000, 0);
  }
}
PC_R4_FN(Player_records_update, PLACEHOLDER)

void Actor_frame_update(Ps1Address record) {
  PlayerRecord& p = rec(record);
  // A rising jump that met something above starts to fall.
  if (p.airborne == 1 && (p.hit_result & 0x2000) && (p.state == kActionFall || p.state == kActionJumpRun) &&
      p.step <= 3) {
    Actor_anim_request(record, 21, 0, 1);
    p.step = 4;
    p.vel[1] = 0;
    p.accel[1] = 0;
  }

  if (p.carried) {
    if (p.mode == 1 || p.mode == 2) {
      Contact_carry_actor_pose(record, p.carrier);
    } else if (p.mode == 3) {
      Contact_carry_actor_saved_pose(record, p.carrier);
    }
  }

  if (!Sce_flag_test(kStoryFlagNoTriggers)) Stage_trigger_test(record);

  if ((p.mode == 1 || p.mode == 2) && !p.airborne && !p.carried) {
    const i32 foot = ps1_rec<i16>(p.collision_vec + 10);
    const i32 ground = c_sub(func_80048E6C(record), foot);
    if (p.pos[1] < ground - 32) {
      if (!p.unk_75) {
        if (p.state == kActionAim) {
          Camera_reset_aim_view();
          p.aim_pitch = 0;
        }
        if (p.state == kActionDash && p.step <= 4) {
          Sound_queue_command(142, 0, 0);
          Sound_queue_command(143, 0, 0);
        }
        p.state = kActionFall;
        p.step = 4;
        p.sub_step = 0;
        p.vel[1] = 0;
        p.face_cells[0] = p.face_cells[1] = 0;
        // Blink state 1 with no frames left ends any blink at the next action step.
        p.hit_state = 1;
        p.blink_frames = 0;
      }
      p.airborne = 1;
    } else if (p.pos[1] < ground) {
      p.pos[1] = c_s16(ground);
      p.pos_fx[1] = c_sll(ground, 16);
    }
  }

  if (static_cast<i32>(func_8004B414(record)) < 0) {
    p.pos[0] = p.prev_pos[0];
    p.pos[2] = p.prev_pos[2];
    p.pos_fx[0] = p.prev_pos_fx[0];
    p.pos_fx[2] = p.prev_pos_fx[2];
    p.vel[0] = p.vel[2] = 0;
    if (p.airborne) {
      p.airborne = 0;
      p.vel[1] = 0;
      p.pos[1] = p.prev_pos[1];
      p.pos_fx[1] = p.prev_pos_fx[1];
    }
  }

  Actor_texture_select_cells(record, p.face_cells[0], p.face_cells[1]);
  Actor_anim_decode_frames(record);
  Actor_pose_build(record);
  if (p.flags & 2) Shadow_queue_actor_unclamped(record, 50, 683, 0);
}
PC_R4_FN(Actor_frame_update, PLACEHOLDER)

void Actor_pad_masks_load(Ps1Address record, i32 layout) {
  // MENDED: the layout indexed the table unchecked; a byte past it (a damaged
  // save) would load whatever data follows as button masks. It loads layout 0.
  if (layout < 0 || layout >= kPadLayoutCount) layout = 0;
  PlayerRecord& p = rec(record);
  const Ps1Address row = kPadLayoutTableAddr + 32 * static_cast<u32>(layout);
  for (u32 i = 0; i < 16; ++i) p.pad_masks[i] = ps1_r16(row + 2 * i);
  const u16 f = p.pad_masks[0], b = p.pad_masks[1], l = p.pad_masks[4], r = p.pad_masks[5];
  const u16 fb = static_cast<u16>(f | b), lr = static_cast<u16>(l | r);
  const u16 rows[4][4] = {{fb, f, lr, r}, {lr, l, fb, f}, {fb, b, lr, l}, {lr, r, fb, b}};
  std::memcpy(p.quadrant_masks, rows, sizeof rows);
}
PC_R4_FN(Actor_pad_masks_load, PLACEHOLDER)
