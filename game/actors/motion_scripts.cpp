/*
 * Runs scripted objects: a stream of 16-bit commands sets their position, speed, turn, scale, clip
 * and sound, and a step each frame carries those settings on. Motion_dispatch_object selects a
 * routine by the byte at record + 8 and passes it the record and the MotionState kept inside it.
 * Motion_init_object finds the script, resets both and takes the first step at once.
 * Motion_step_object either counts down a wait or lets Motion_script_run execute commands up to
 * the next wait or end, and then applies movement, sound and animation.
 */
#include "game/actors/motion_scripts.h"

#include <cstring>

#include "game/actors/animation.h"
#include "game/actors/motion.h"
#include "game/actors/pools.h"
#include "game/core/core.h"
#include "game/render/render.h"

namespace {

struct LoopSound {
  i32 id;
  i32 reload;  // -1: once
};
constexpr LoopSound kLoopSounds[5] = {{214, 18}, {215, 10}, {215, 8}, {218, -1}, {217, -1}};

// The index counts halfwords from the script's start, as pc does. Words load signed, so speeds and
// angles can be negative.
i16 script_word(const MotionState& m, u32 at) { return rec_load<i16>(stage_bytes(m.script + 2 * at, 2), 0); }

// MENDED: the lookup read the spawn parameter's table and the subtype's entry
// with no test; a parameter without a table is taken as a missing script, and
// a table or script address outside console RAM is a fatal error naming them.
Ps1Address find_script(Ps1Address record, const ObjectHeader& h) {
  const Ps1Address table = ps1_r32(kMotionScriptTablesAddr + 4 * h.spawn[0]);
  if (table == 0) return 0;
  if (!ps1_is_ram_segment(table))
    ps1_fatal("record 0x%08X: the motion script table 0x%08X of spawn parameter %u is not in RAM", record, table,
              h.spawn[0]);
  const Ps1Address script = rec_load<u32>(stage_bytes(table + 4 * h.subtype, 4), 0);
  if (script != 0 && !ps1_is_ram_segment(script))
    ps1_fatal("record 0x%08X: motion script 0x%08X (spawn parameter %u, subtype %u) is not in RAM", record, script,
              h.spawn[0], h.subtype);
  return script;
}

// Both forms must change together: the next move starts from pos_fx and would overwrite a pos set
// alone.
void set_axis(Ps1Address record, u32 axis, i32 v) {
  auto& r = ps1_rec<ActorRecord>(record);
  r.pos[axis] = c_s16(v);
  r.pos_fx[axis] = c_sll(v, 16);
}

}  // namespace

void Motion_dispatch_object(Ps1Address record) {
  game_table_fn<MotionRoutine>(kMotionModeTableAddr, ps1_r8(record + 8), "motion mode table")(record,
                                                                                              record + kMotionStateAt);
}
PC_R4_FN(Motion_dispatch_object, PLACEHOLDER)

void Motion_init_object(Ps1Address record, Ps1Address state) {
  auto& r = ps1_rec<ActorRecord>(record);
  r.flags |= 2;
  func_8002F9C4(record, 0);
  r.scale[0] = r.scale[1] = r.scale[2] = 0x400;
  r.colour = 0x4210;
  ps1_w32(record + 0x64, 0);
  r.collision_vec = kMotionCollisionVecAddr;
  std::memset(r.angle, 0, 8);
  r.unk_10 = 0;
  std::memset(r.vel, 0, 16);
  const Ps1Address script = find_script(record, ps1_rec<ObjectHeader>(record));
  if (script == 0) {
    // Without a script the object goes straight to the mode that command 27 also sets, and its
    // MotionState is left unfilled.
    r.mode = 2;
    return;
  }
  MotionState& m = ps1_rec<MotionState>(state);
  m.script = script;
  m.pc = 0;
  m.wait = 0;
  m.yaw_step = 0;
  m.scale_step[0] = m.scale_step[1] = m.scale_step[2] = 0;
  m.move_mode = 0;
  // With 255 here, a different clip or byte14 set by the script's first run counts as a change in
  // the step below and is passed on.
  anim_state(record).clip = 255;
  m.byte14 = 255;
  // The mode is raised before the step because the script may end in its first run. Raised
  // afterwards, the 2 set by command 27 would become 3.
  r.mode = c_u8(r.mode + 1);
  Motion_step_object(record, state);
}
PC_R4_FN(Motion_init_object, PLACEHOLDER)

void Motion_step_object(Ps1Address record, Ps1Address state) {
  auto& r = ps1_rec<ActorRecord>(record);
  MotionState& m = ps1_rec<MotionState>(state);
  AnimState& a = anim_state(record);
  // The old values are saved before the script runs, so the comparisons at the end of the step see
  // what it changed.
  a.prev_clip = a.clip;
  m.byte14_prev = m.byte14;
  std::memcpy(r.prev_pos, r.pos, 8);
  std::memcpy(r.prev_pos_fx, r.pos_fx, 12);
  std::memcpy(r.prev_angle, r.angle, 8);
  if (m.wait > 0)
    m.wait = c_s16(m.wait - 1);
  else
    Motion_script_run(record, state);
  // Acceleration is added before the move, so the first frame already travels at vel + accel.
  for (u32 i = 0; i < 3; ++i) r.vel[i] = c_s16(r.vel[i] + r.accel[i]);
  if (m.move_mode == 1) {
    for (u32 i = 0; i < 3; ++i) {
      // Speeds are sixteenths of a unit: 16 * 4096 = 65536, one unit in 16.16.
      r.pos_fx[i] = c_add(r.pos_fx[i], c_mul(r.vel[i], 4096));
      // This shift rounds down, whereas func_8002FEA4 rounds to nearest: -1.5 becomes -2 here and
      // -1 there.
      r.pos[i] = c_s16(c_sra(r.pos_fx[i], 16));
    }
  } else {
    func_8002FEA4(record, r.vel[0], r.vel[1], r.vel[2]);
  }
  // The turn follows the move, so this frame's travel along the yaw still uses the old heading.
  r.angle[1] = c_s16(r.angle[1] + m.yaw_step);
  for (u32 i = 0; i < 3; ++i) r.scale[i] = c_s16(r.scale[i] + m.scale_step[i]);
  // Command 17 reuses these spawn bytes as the state of the looping sound; find_script needs only
  // spawn[0].
  u8& on = r.spawn[1];
  const u8 pattern = r.spawn[2];
  u8& countdown = r.spawn[3];
  // The bound keeps pattern inside the five table rows; a larger one stays silent.
  if (on != 0 && pattern <= 4) {
    const LoopSound& ls = kLoopSounds[pattern];
    if (ls.reload < 0) {
      Sound_queue_command(ls.id, 0, 0);
      on = 0;
    } else if (countdown == 0) {
      Sound_queue_command(ls.id, 0, 0);
      // A reload of 18 repeats the sound every 19 steps: 18 steps count down to 0 and the next one
      // plays.
      countdown = c_u8(ls.reload);
    } else {
      countdown = c_u8(countdown - 1);
    }
  }
  if (m.byte14 != m.byte14_prev) ps1_w8(record + 0x110, m.byte14);
  if (a.clip == a.prev_clip)
    func_80032488(record);
  else
    func_800322A8(record, a.clip, 0);
}
PC_R4_FN(Motion_step_object, PLACEHOLDER)

void Motion_script_run(Ps1Address record, Ps1Address state) {
  auto& r = ps1_rec<ActorRecord>(record);
  MotionState& m = ps1_rec<MotionState>(state);
  // MENDED: a jump back without a wait ran for ever inside one frame; a frame
  // that runs this many commands stops with a fatal error naming the script.
  for (u32 steps = 0; steps < kMotionStepsPerFrame; ++steps) {
    const u32 pc = m.pc;
    const i32 cmd = script_word(m, pc);
    auto arg = [&](u32 n) { return static_cast<i32>(script_word(m, pc + 1 + n)); };
    // Most commands take one operand; the others set their own count. Command 1 at halfword 10
    // reads 11 to 13 and continues at 14.
    u32 args = 1;
    switch (cmd) {
      case 0:
        // The current frame counts as the first of the wait: 3 stores 2, two steps count it down,
        // and the script resumes on the third. An operand of 0 acts like 1.
        m.wait = c_s16(arg(0) - 1);
        m.pc = c_u16(pc + 2);
        return;
      case 1:
        for (u32 i = 0; i < 3; ++i) set_axis(record, i, arg(i));
        args = 3;
        break;
      case 2:
      case 3:
      case 4:
        set_axis(record, static_cast<u32>(cmd - 2), arg(0));
        break;
      case 5: anim_state(record).clip = c_u8(arg(0)); break;
      case 6: r.vel[0] = c_s16(arg(0)); break;
      case 7: r.accel[0] = c_s16(arg(0)); break;
      case 8: r.vel[1] = c_s16(arg(0)); break;
      case 9: r.accel[1] = c_s16(arg(0)); break;
      case 10: r.vel[2] = c_s16(arg(0)); break;
      case 11: r.accel[2] = c_s16(arg(0)); break;
      case 12: r.angle[1] = c_s16(arg(0)); break;
      case 13: m.yaw_step = c_s16(arg(0)); break;
      case 14: m.byte14 = c_u8(arg(0)); break;
      case 15: m.move_mode = 0; args = 0; break;
      case 16: m.move_mode = 1; args = 0; break;
      case 17:
        // A countdown of 0 makes the sound start in this same step, since the sound code runs
        // after the script.
        r.spawn[1] = 1;
        r.spawn[2] = c_u8(arg(0));
        r.spawn[3] = 0;
        break;
      case 18: r.spawn[1] = 0; args = 0; break;
      case 19:
        for (u32 i = 0; i < 3; ++i) r.scale[i] = c_s16(arg(i));
        args = 3;
        break;
      case 20:
      case 21:
      case 22: r.scale[cmd - 20] = c_s16(arg(0)); break;
      case 23:
      case 24:
      case 25: m.scale_step[cmd - 23] = c_s16(arg(0)); break;
      // The operand is an absolute halfword index. continue skips the normal advance of pc but
      // still uses up one of the frame's steps.
      case 26: m.pc = c_u16(arg(0)); continue;
      case 27:
        // Motion_step_object still finishes this frame's move, sound and animation after the
        // return.
        r.mode = 2;
        m.pc = c_u16(pc + 1);
        return;
      default:
        ps1_fatal("motion script 0x%08X of record 0x%08X: command %d at halfword %u is not one", m.script, record, cmd,
                  pc);
    }
    m.pc = c_u16(pc + 1 + args);
  }
  ps1_fatal("motion script 0x%08X of record 0x%08X ran %u commands in one frame without a wait (at halfword %u)",
            m.script, record, kMotionStepsPerFrame, m.pc);
}
PC_R4_FN(Motion_script_run, PLACEHOLDER)

void Motion_release_object(Ps1Address record, Ps1Address) { func_80031824(record); }
PC_R4_FN(Motion_release_object, PLACEHOLDER)
