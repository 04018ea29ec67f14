// Stage overlay 0x0E: the ruin gate's area handlers (the gate of area 3 that
// keeps area row 3 locked until story flag 67, then starts scene 0x19 on story
// flag 30), the streamed cut scene that ends a chapter (story flag 0x528, one
// darkening step, the pending chapter advanced), its cue handlers and the
// scene actor that falls once the block has burst, bursts itself and talks.
#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/enemies/conventions.h"
#include "game/stage/enemies/foe_fields.h"
#include "game/stage/framework/cue_slots.h"
#include "game/stage/objects/objects.h"
#include "game/stages/st0e/ruin_gate.h"
#include "game/stages/st0e/st0e.h"

namespace st0e {
namespace {

using namespace stg::foe;

// Drives an area gate, a cue and a talking scene actor by story flags, and binds the data of a
// streamed scene. The area handler keeps its step in byte 4 of its own record. The actor has a
// mode, a state for falling or standing and a separate step for its talk, so it can fall and talk
// independently. Actor and player meet in the player's target word, which the actor clears when it
// takes up a talk, ends one or is freed.
constexpr Ps1Address kActorModes = 0x801102E0, kActorProbe = 0x801102C8, kActorTriggerProbe = 0x801102D4;
constexpr Ps1Address kGateCleared = 0x800C1CA4;  // GameStateBlock +0x194
constexpr u32 kFlagDoorScene = 0x7B0, kFlagGateOpens = 67, kFlagGateScene = 30;
constexpr u32 kGateRow = 3;
constexpr i32 kGateScene = 0x19;
constexpr i32 kSoundLanding = 391, kActorMessage = 26;
constexpr u32 kPlayerTarget = 0x184;

bool flag(u32 n) { return Sce_flag_test(n) != 0; }
u8 area_step(Ps1Address a) { return ps1_r8(a + 4); }
void set_area_step(Ps1Address a, i32 s) { ps1_w8(a + 4, c_u8(s)); }

bool window0_open() { return (ps1_r32(kTextStatusWord) & TextStatus::open_bit(0)) != 0; }

}  // namespace

// ---- area handlers ----

i32 Stg_step_velmora_entry_3_gate(Ps1Address a) {
  // This flag comes before the steps: while it is set, each call asks for transition 0 and the
  // gate's step stays where it was.
  if (flag(kFlagDoorScene)) {
    Scene_start_transition(0);
    return 0;
  }
  switch (area_step(a)) {
    case 0:
      ps1_w16(kGateCleared, 0);
      set_area_step(a, 1);
      break;
    case 1:
      // With flag 67 already set the locking step is passed over and the row is left as it is;
      // otherwise it is locked here and step 2 waits to unlock it.
      if (flag(kFlagGateOpens)) {
        set_area_step(a, 3);
        break;
      }
      Scene_update_paired_slot_flags(kGateRow, 1, 0);
      set_area_step(a, 2);
      break;
    case 2:
      if (!flag(kFlagGateOpens)) break;
      Scene_update_paired_slot_flags(kGateRow, 0, 0);
      set_area_step(a, 3);
      break;
    case 3:
      if (!flag(kFlagGateScene)) break;
      Scene_start_transition(kGateScene);
      // 0xFF matches no case, so the scene is started only once.
      set_area_step(a, 0xFF);
      break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st0e, Stg_step_velmora_entry_3_gate, 0x80100370)

i32 St0e_idle_linked_actor_cue_1(Ps1Address) { return 0; }
PC_R4_OVL(st0e, St0e_idle_linked_actor_cue_1, 0x80100AB8)

i32 Stg_cue_velmora_actor_phase_5(Ps1Address w) {
  const Ps1Address r = stg::cue_slot(w, 0);
  // A cue slot without a record is skipped, as the lines below write straight into it.
  if (r == 0) return 0;
  switch (stg::cue_frame(w)) {
    case 0:
      ps1_w8(r + 0x0D, c_u8(ps1_r8(r + 0x0D) + 1));
      ps1_w16(r + kRecState, 5);  // state 5, step 0
      break;
    // The byte raised at frame 0 is put back to 0 at frame 50; frames between change nothing.
    case 50: ps1_w8(r + 0x0D, 0); break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st0e, Stg_cue_velmora_actor_phase_5, 0x80100AE8)

// ---- the scene actor ----

i32 St0e_defer_record_3C0_free_1D00(Ps1Address r) {
  func_80031824(r);
  return 0;
}
PC_R4_OVL(st0e, St0e_defer_record_3C0_free_1D00, 0x80101D00)

i32 St0e_run_velmora_scene_actor(Ps1Address r) {
  // The pose is saved before the mode routine runs, since that routine may move the actor.
  stg::save_previous_pose(r);
  ps1_w16(r + 0x15E, 0x4200);
  return stg::call({kActorModes, 1}, b(r, kRecMode), r, "scene actor mode table");
}
PC_R4_OVL(st0e, St0e_run_velmora_scene_actor, 0x80102064)

i32 St0e_init_scene_actor(Ps1Address r) {
  or_b(r, 0, 2);
  set_h(r, 0x54, 0);
  set_h(r, 0x58, 0);
  func_8002F9C4(r, 0);
  auto& a = ps1_rec<ActorRecord>(r);
  // 512 of 4096 draws the actor at an eighth of its model's size.
  a.scale[0] = a.scale[1] = a.scale[2] = 512;
  a.colour = 0x4210;
  const i32 life = ps1_r8(kind_param_row(kKindParamTable20, b(r, 2), 0) + 8);
  set_h(r, 0x6E, life);
  set_h(r, 0xB0, life);
  set_h(r, 0xB2, life);
  set_b(r, kRecMode, 1);
  set_b(r, 0x74, 1);
  set_w(r, 0x78, kActorProbe);
  set_w(r, 0x10, kActorProbe);
  set_b(r, 0xAC, 0);
  func_800322A8(r, 0, 0);
  std::memset(ps1_to_host(r + 0x44), 0, 6);
  // This is the fall's gain per step. Speed starts at 0 and is added after the move, so the actor
  // drops 0, then 48, then 96.
  set_h(r, 0x4E, 48);
  // The first step runs right away, so the actor is stepped in the same call that sets it up.
  return func_801021D4(r);
}
PC_R4_OVL(st0e, St0e_init_scene_actor, 0x80102104)

i32 func_801021D4(Ps1Address r) {
  // Past x = 0 the actor bursts. Mode 2 and the early return keep the fall, the trigger test and
  // the talk from running for it any more.
  if (h(r, 0x14) > 0) {
    const Ps1Address at = r + 0x188;
    burst_at(at, 0x40);
    Stg_fx_spawn_radial_burst(0, 1, 2, static_cast<i32>(at));
    Stg_fx_spawn_radial_burst(0, 2, 2, static_cast<i32>(at));
    Stg_fx_spawn_radial_burst(0, 3, 4, static_cast<i32>(at));
    // With no free object the spawn is left out, but the actor still ends.
    if (const Ps1Address o = func_80031518()) {
      auto& p = ps1_rec<ObjectRecord>(o);
      p.flags = 1;
      p.kind = 0x2A;
      p.subtype = 1;
      p.spawn[0] = 3;
      std::memcpy(p.pos, ps1_to_host(r + 0x14), 6);
    }
    Contact_clear_carry_links(r);
    set_b(r, kRecMode, 2);
    return 0;
  }
  // Until the block has burst the actor does not move, though the trigger test and the talk below
  // still run.
  if (flag(kFlagBlockBurst)) {
    func_8002FEA4(r, h(r, 0x44), h(r, 0x46), 0);
    if (state(r) == 0) {
      set_h(r, 0x46, c_add(h(r, 0x46), h(r, 0x4E)));
      func_8004B414(r);
      const i32 ground = func_80048E6C(r);
      // Heights grow downwards, so this is the gap to the ground: with ground 0, a height of -16
      // gives 16 and falls on, while -15 gives 15 and lands. A height below the ground lands too.
      if (c_sub(ground, h(r, 0x2E)) < 16) {
        put_on_ground(r, ground);
        set_b(r, 0x74, 0);
        set_b(r, kRecState, 1);
        func_8001A050(kSoundLanding, r + 0x14);
      }
    } else if (state(r) == 1) {
      func_8004B414(r);
    }
  }
  func_80032488(r);
  // The trigger test needs its own probe in +0x78. The usual one must go back straight after, as
  // the other calls work with it.
  set_w(r, 0x78, kActorTriggerProbe);
  Stage_trigger_test(r);
  set_w(r, 0x78, kActorProbe);
  func_80051B68(r, 1, -1, 0);
  // On its feet: on the ground it was on, a fall that was under way ends
  // with the thud; off it, the fall speeds up.
  if (state(r) == 1) {
    if (func_80048E6C(r) == h(r, 0x2E)) {
      if (h(r, 0x46) != 0) func_8001A050(kSoundLanding, r + 0x14);
      set_h(r, 0x46, 0);
    } else {
      // Off the ground in state 1 the speed grows by 12 a step, not by the 48 used in the first
      // fall.
      set_h(r, 0x46, c_add(h(r, 0x46), 12));
    }
  }
  switch (step(r)) {
    case 0:
      // Being the player's target starts the talk. The word is cleared at once, so the same
      // selection does not count twice.
      if (w(kPlayerRecordAddr, kPlayerTarget) != r) break;
      set_w(kPlayerRecordAddr, kPlayerTarget, 0);
      set_step(r, 2);
      break;
    case 1:
      if (func_80042238(kPlayerRecordAddr) == 0) break;
      ps1_w16(kPlayerRecordAddr + 0x08, 3);
      set_step(r, 2);
      break;
    case 2:
      // The message waits until window 0 is free. Step 3 then watches the same window, so the talk
      // lasts until it closes.
      if (window0_open()) break;
      func_80053A08(0, kActorMessage);
      set_step(r, 3);
      break;
    case 3:
      if (window0_open()) break;
      // A target set while the message was up is dropped, so closing it does not start the talk
      // again.
      set_w(kPlayerRecordAddr, kPlayerTarget, 0);
      set_step(r, 0);
      break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st0e, func_801021D4, 0x801021D4)

i32 St0e_free_actor_drop_selection(Ps1Address r) {
  // The player must not keep the address of a freed record, so this comes before the free. A
  // target on another record is left alone.
  if (w(kPlayerRecordAddr, kPlayerTarget) == r) set_w(kPlayerRecordAddr, kPlayerTarget, 0);
  func_80031824(r);
  return 0;
}
PC_R4_OVL(st0e, St0e_free_actor_drop_selection, 0x80102518)

}  // namespace st0e

PC_R4_OVL_REC(st0e, Stg_area_start_transition_0_on_flag_7B0_3, 0x801004D4, stg::Stg_area_start_transition_0_on_flag_7B0)
PC_R4_OVL_REC(st0e, Stg_area_start_transition_0_on_flag_7B0_4, 0x80100504, stg::Stg_area_start_transition_0_on_flag_7B0)
PC_R4_OVL_REC(st0e, Stg_area_start_transition_0_on_flag_7B0_5, 0x80100534, stg::Stg_area_start_transition_0_on_flag_7B0)

// The chapter scene's three steps.
namespace st0e {
// The set-up, run and finish rows below all take this one record, so a value changed here reaches
// all three steps of the scene.
inline constexpr stg::StreamedScene kChapterScene{.spawns = {0x8010FF50, 0x8010FF64},
                                                  .cameras = {0x8010FF78, 0x8010FFC8},
                                                  .cues = {0x80110118, 0x80110128},
                                                  .stream = 0x20000016,
                                                  .end_fade = 20,
                                                  .seen_flag = 0x528,
                                                  .darkening = 13,
                                                  .next_chapter = true,
                                                  .idle_past_set_up = true};
}  // namespace st0e
PC_R4_OVL_REC(st0e, St0e_setup_cutscene, 0x801005A0, stg::Stg_streamed_scene_setup, st0e::kChapterScene)
PC_R4_OVL_REC(st0e, St0e_step_skippable_cutscene, 0x801007A8, stg::Stg_streamed_scene_run, st0e::kChapterScene)
PC_R4_OVL_REC(st0e, St0e_finish_cutscene_and_advance_chapter, 0x80100870, stg::Stg_streamed_scene_finish,
              st0e::kChapterScene)
