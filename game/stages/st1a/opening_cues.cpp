// Stage overlay 0x1A: the cue handlers of the opening (scene 0x43). Its
// first half plays over data pack 188 and stream 0x20000017; at its last row
// the scene frees its records, loads pack 189 and plays stream 0x20000018
// for the second half. The handlers open and close the run step's skip
// windows, place and hide the cast, sink the floor under the entrance, mark
// records with effects and flash the screen.
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/stage/framework/cue_slots.h"
#include "game/stages/st1a/st1a.h"

namespace st1a {
namespace {

using stg::cue_frame;
using stg::cue_slot;

// Two halfwords about the entrance tile: its index, and the value that goes back into the tile's
// +2 field once the sinking is over. The handlers below only read them, so both have to be filled
// in before cue 2 runs.
inline constexpr Ps1Address kRememberedTile = 0x801396F4, kRememberedTileWord = 0x801396F8;
inline constexpr u32 kFirstStream = 0x20000017, kSecondStream = 0x20000018;
// The two states given to Stage_idx_swap_node for the entrance tile: the first when cue 2 starts,
// the second after the floor has finished sinking.
inline constexpr u32 kSunkParts = 0x70000, kOpenedParts = 0x31500;
inline constexpr u8 kMarkEffect = 0x1C;

// SceneWork bytes the handlers write.
inline constexpr u32 kSub = 0x05, kCueStep = 0x06, kControl = 0x0A;
// While this bit is set the scene cannot be skipped. It shares its byte with other control bits,
// so it is changed through pending_bit, which keeps the other seven.
inline constexpr u8 kStreamPending = 0x80;

// The cue step is one byte in SceneWork that all handlers share, not a counter per row. A handler
// that switches on it depends on the value left behind by an earlier row unless it sets the step
// itself on frame 0.
u8 cue_step(Ps1Address w) { return ps1_r8(w + kCueStep); }
void set_cue_step(Ps1Address w, u8 s) { ps1_w8(w + kCueStep, s); }
void pending_bit(Ps1Address w, bool on) {
  const u8 c = ps1_r8(w + kControl);
  ps1_w8(w + kControl, on ? c | kStreamPending : c & ~kStreamPending);
}
// The stream reads: skipping is allowed in sub-step `sub` (cue-step 0) and
// the next row starts at once.
void stream_running(Ps1Address w, u16 sub) {
  pending_bit(w, false);
  // The halfword puts sub in the byte at +0x05 and 0 in the cue step above it; sub = 3 gives the
  // bytes 03 00. Since the step returns to 0, the row has to change now: in cue 0, step 0 would
  // begin the wait for the CD again and queue the stream a second time.
  ps1_w16(w + kSub, sub);
  func_8001F158();
}

// A record placed: both positions at (x, y, z), angles (0, yaw, 0).
void place(Ps1Address w, u32 n, i32 x, i32 y, i32 z, i32 yaw) {
  // An empty slot gives 0 and the call does nothing, so a row may place an actor that has not been
  // spawned.
  const Ps1Address a = cue_slot(w, n);
  if (a == 0) return;
  const i32 at[3] = {x, y, z};
  for (u32 k = 0; k < 3; ++k) {
    // The position is kept twice, as whole units in halfwords from +0x14 and as 16.16 fixed point
    // in words from +0x1C. For z = -192 they become 0xFF40 and 0xFF400000. Both must agree, or
    // code that reads one form sees a different place from code that reads the other.
    ps1_store<i16>(a + 0x14 + 2 * k, c_s16(at[k]));
    ps1_store<i32>(a + 0x1C + 4 * k, c_sll(at[k], 16));
  }
  ps1_store<i16>(a + 0x54, 0);
  // The yaw values passed in stay below 4096, the full turn in PsyQ's angle units; 2048 is half a
  // turn.
  ps1_store<i16>(a + 0x56, c_s16(yaw));
  ps1_store<i16>(a + 0x58, 0);
}
// Both ends are included: hide(w, 4, 9) hides six slots, and equal ends hide one.
void hide(Ps1Address w, u32 first, u32 last) {
  for (u32 n = first; n <= last; ++n) stg::slot_shown(w, n, false);
}
// Spawn rows are 20 bytes long and the groups follow one another: ten rows from 0x8012E96C end at
// 0x8012EA34, where the next group starts. A count that is one too high would spawn the first row
// of the next group.
void spawn_records(Ps1Address at, u32 count) {
  for (u32 i = 0; i < count; ++i) Scene_spawn_record(at + 20 * i);
}

// An effect of kind 0x1C and `subtype`, or 0 when every slot is taken.
Ps1Address mark_effect(u8 subtype) {
  // Only the common header is filled in here. The bytes from +0x0C mean something different for
  // each subtype, so the caller has to write them after checking for 0.
  const Ps1Address e = func_80031618();
  if (e == 0) return 0;
  ps1_w8(e, 1);
  ps1_w8(e + 2, kMarkEffect);
  ps1_w8(e + 3, subtype);
  return e;
}
// Subtype 3 marks record r by its id, subtype 4 twice by (i, id).
void mark_record(Ps1Address r, u32 i) {
  // The effects refer to the record by its id byte and not by its address. Up to three are made
  // here, each with its own slot request, so a full pool can leave a record with only some of
  // them.
  const u8 id = ps1_r8(r + 1);
  if (const Ps1Address e = mark_effect(3)) {
    ps1_w8(e + 0x0C, id);
    ps1_w8(e + 0x0D, 0);
  }
  for (u8 half = 0; half < 2; ++half) {
    if (const Ps1Address e = mark_effect(4)) {
      // Packed little-endian: the id goes to +0x0C and the group index to +0x0D. Index 2 with id
      // 0x15 is stored as 0x0215. The byte at +0x0E then tells the two halves apart.
      ps1_w16(e + 0x0C, c_u16((i << 8) | id));
      ps1_w8(e + 0x0E, half);
    }
  }
}
void mark_slots(Ps1Address w, u32 first) {
  // Looks at four slots in a row, for example 14 to 17. The index counts positions in the group,
  // so an empty slot leaves a gap and does not renumber the records after it.
  for (u32 i = 0; i < 4; ++i)
    if (const Ps1Address r = cue_slot(w, first + i)) mark_record(r, i);
}
// Subtype 2 names slot 0's record.
void mark_lead(Ps1Address w, u8 which) {
  // Cues 1D and 20 both mark the same record and differ only in the byte `which`, 0 for the first
  // and 1 for the second.
  const Ps1Address r = cue_slot(w, 0);
  if (r == 0) return;
  if (const Ps1Address e = mark_effect(2)) {
    ps1_w8(e + 0x0C, ps1_r8(r + 1));
    ps1_w8(e + 0x0D, which);
  }
}

i16 remembered_tile() { return ps1_load<i16>(kRememberedTile); }

}  // namespace

// ---- Cue 0: the first half ----

i32 MainGate_cue_00_start_cd_sequence(Ps1Address w) {
  switch (cue_step(w)) {
    case 0:
      // The CD must be idle before the stream is queued. This wait and the one for frame 150 run
      // one after the other, so a slow drive delays the stream but cannot make it miss its start.
      if (Cd_is_busy() == 0) set_cue_step(w, 1);
      break;
    case 1:
      // Less-than instead of equality, because step 1 may be reached after frame 150 has already
      // gone by; the stream is then queued at once.
      if (cue_frame(w) < 150) break;
      Cd_enqueue_4_id(kFirstStream);
      set_cue_step(w, 2);
      break;
    case 2:
      // Queueing only asks for the stream. The row ends when the drive is really reading, which
      // ties the start of the next row to the sound and not to a fixed delay.
      if (Cd_is_reading() != 0) stream_running(w, 1);
      break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st1a, MainGate_cue_00_start_cd_sequence, 0x80101304)

i32 MainGate_cue_02_set_tile_and_spawn_actors(Ps1Address w) {
  // A handler is called again on later frames of its row, so work to be done once stands behind a
  // test of the frame count. Without it, these ten records would be spawned again on each call.
  if (cue_frame(w) != 0) return 0;
  Stage_idx_swap_node(remembered_tile(), kSunkParts);
  spawn_records(0x8012E96C, 10);
  return 0;
}
PC_R4_OVL(st1a, MainGate_cue_02_set_tile_and_spawn_actors, 0x801013DC)

i32 MainGate_opening_cue_03_clear_player_flag(Ps1Address w) {
  if (cue_frame(w) == 0) stg::player_flags(0, 2);
  return 0;
}
PC_R4_OVL(st1a, MainGate_opening_cue_03_clear_player_flag, 0x80101464)

i32 MainGate_cue_06_spawn_indexed_effects(Ps1Address w) {
  if (cue_frame(w) != 0) return 0;
  // Asks for 32 effects numbered 0 to 31 at +0x0D. If the pool runs out, the rest are skipped and
  // the ones already made keep their numbers.
  for (u8 i = 0; i < 32; ++i) {
    if (const Ps1Address e = mark_effect(1)) {
      ps1_w8(e + 0x0C, 0);
      ps1_w8(e + 0x0D, i);
    }
  }
  hide(w, 3, 3);
  spawn_records(0x8012EA34, 3);
  return 0;
}
PC_R4_OVL(st1a, MainGate_cue_06_spawn_indexed_effects, 0x801014A4)

i32 MainGate_opening_cue_07_clear_linked_actor_flags(Ps1Address w) {
  if (cue_frame(w) == 0) hide(w, 4, 9);
  return 0;
}
PC_R4_OVL(st1a, MainGate_opening_cue_07_clear_linked_actor_flags, 0x8010158C)

// The floor under the entrance sinks with three props, 4 units a frame for
// 128 frames; then the props go and the tile takes its opened state.
i32 MainGate_step_scene_raising_objects(Ps1Address w) {
  // Frame 0 clears the shared cue step before the switch reads it, so a value left by an earlier
  // row cannot start the sinking halfway through.
  const u32 f = cue_frame(w);
  if (f == 0) {
    place(w, 11, 0, -1, -192, 0);
    set_cue_step(w, 0);
  }
  const Ps1Address tile = tile_addr(c_u16(remembered_tile()));
  switch (cue_step(w)) {
    case 0:
      // The wait ends on exactly frame 150, so the first movement happens on frame 151.
      if (f == 150) set_cue_step(w, 1);
      break;
    case 1:
      // Height grows downwards on the PS1, so adding 4 lowers the tile. The props in slots 1, 2
      // and 10 get the same step in their +0x3A field and sink together with it; a missing prop is
      // passed over.
      ps1_store<i16>(tile + 2, c_s16(ps1_load<i16>(tile + 2) + 4));
      for (const u32 n : {1u, 2u, 10u})
        if (const Ps1Address a = cue_slot(w, n)) ps1_store<i16>(a + 0x3A, c_s16(ps1_load<i16>(a + 0x3A) + 4));
      // The test comes after the movement, so frame 278 still moves. Frames 151 to 278 make 128
      // steps of 4, a drop of 512 units; changing either limit or the step changes the depth.
      if (f == 278) set_cue_step(w, 2);
      break;
    case 2:
      hide(w, 1, 2);
      hide(w, 10, 10);
      // The tile returns to its remembered height in the same frame in which it takes the opened
      // state, so the floor is not left 512 units down under the new state.
      ps1_store<i16>(tile + 2, ps1_load<i16>(kRememberedTileWord));
      Stage_idx_swap_node(remembered_tile(), kOpenedParts);
      // Step 3 has no case, so the handler does nothing for the rest of the row.
      set_cue_step(w, 3);
      break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_scene_raising_objects, 0x8010160C)

i32 MainGate_cue_15_place_linked_actor(Ps1Address w) {
  if (cue_frame(w) != 0) return 0;
  place(w, 0, 0, -1, -512, 2048);
  set_cue_step(w, 0);
  return 0;
}
PC_R4_OVL(st1a, MainGate_cue_15_place_linked_actor, 0x8010182C)

i32 MainGate_cue_19_place_actor_and_spawn_group(Ps1Address w) {
  if (cue_frame(w) != 0) return 0;
  place(w, 11, 0, -1, 1024, 0);
  spawn_records(0x8012EA70, 4);
  return 0;
}
PC_R4_OVL(st1a, MainGate_cue_19_place_actor_and_spawn_group, 0x8010189C)

i32 MainGate_cue_1B_spawn_linked_effects_and_flash(Ps1Address w) {
  const u32 f = cue_frame(w);
  // The marks are made on frame 0 and the flash is drawn from frame 5 on, so the effects run alone
  // for five frames. The flash is requested again on each frame that should show it.
  if (f == 0) mark_slots(w, 14);
  if (f >= 5) St1a_draw_screen_flash(0);
  return 0;
}
PC_R4_OVL(st1a, MainGate_cue_1B_spawn_linked_effects_and_flash, 0x80101954)

i32 MainGate_cue_1C_draw_delayed_flash(Ps1Address w) {
  if (cue_frame(w) >= 5) St1a_draw_screen_flash(0);
  return 0;
}
PC_R4_OVL(st1a, MainGate_cue_1C_draw_delayed_flash, 0x80101A8C)

i32 MainGate_cue_1D_spawn_flash_actor(Ps1Address w) {
  if (cue_frame(w) == 0) mark_lead(w, 0);
  St1a_draw_screen_flash(0);
  return 0;
}
PC_R4_OVL(st1a, MainGate_cue_1D_spawn_flash_actor, 0x80101AC0)

i32 MainGate_cue_1E_draw_flash_mode_1(Ps1Address) {
  St1a_draw_screen_flash(1);
  return 0;
}
PC_R4_OVL(st1a, MainGate_cue_1E_draw_flash_mode_1, 0x80101B38)

i32 MainGate_cue_1F_draw_flash_mode_2(Ps1Address) {
  St1a_draw_screen_flash(2);
  return 0;
}
PC_R4_OVL(st1a, MainGate_cue_1F_draw_flash_mode_2, 0x80101B58)

i32 MainGate_cue_20_spawn_flash_effect(Ps1Address w) {
  if (cue_frame(w) == 0) mark_lead(w, 1);
  St1a_draw_screen_flash(0);
  return 0;
}
PC_R4_OVL(st1a, MainGate_cue_20_spawn_flash_effect, 0x80101B78)

i32 MainGate_opening_cue_21_step_linked_actor_z(Ps1Address w) {
  if (const Ps1Address a = cue_slot(w, 11)) {
    // There is no frame test, so the actor in slot 11 moves by 3 units on each call. Both copies
    // of z are stepped, 3 in the halfword and 3 << 16 in the fixed-point word, to keep them equal.
    // Ten calls starting from z = 1024 end at 1054.
    ps1_store<i16>(a + 0x18, c_s16(ps1_load<i16>(a + 0x18) + 3));
    ps1_store<i32>(a + 0x24, c_add(ps1_load<i32>(a + 0x24), 3 << 16));
  }
  return 0;
}
PC_R4_OVL(st1a, MainGate_opening_cue_21_step_linked_actor_z, 0x80101BF0)

// The reload between the halves: no skip until the second stream reads.
i32 MainGate_cue_22_end_opening_load(Ps1Address w) {
  // Frame 0 blocks skipping before any loading is under way and returns early, so step 1 runs on
  // the following frame.
  if (cue_frame(w) == 0) {
    func_8002EE90(0x156, 0x80);
    Cd_enqueue_2(0, 1, 0);
    pending_bit(w, true);
    set_cue_step(w, 1);
    return 0;
  }
  switch (cue_step(w)) {
    case 1:
      Stage_queue_sound_entry(189, 1, 1);
      set_cue_step(w, 2);
      // A byte write, unlike the halfword in stream_running: it changes the sub-step and leaves
      // the cue step just set to 2 as it is. A halfword here would put the step back to 0 and stop
      // the sequence, because step 0 has no case.
      ps1_w8(w + kSub, 2);
      break;
    case 2:
      if (Cd_is_busy() == 0) set_cue_step(w, 3);
      break;
    case 3:
      // Frames are counted from the start of the row, so the time spent loading counts towards the
      // 120. If loading takes longer, the stream is queued on the next call.
      if (cue_frame(w) < 120) break;
      Cd_enqueue_4_id(kSecondStream);
      set_cue_step(w, 4);
      break;
    case 4:
      // Lifts the block on skipping and enters sub-step 3, now that the second stream is being
      // read.
      if (Cd_is_reading() != 0) stream_running(w, 3);
      break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st1a, MainGate_cue_22_end_opening_load, 0x80101C14)

// ---- Cue 1: the second half ----

i32 MainGate_cue_group1_00_spawn_actors(Ps1Address w) {
  // Waits for frame 1, whereas the other spawning rows act on frame 0.
  if (cue_frame(w) == 1) spawn_records(0x8012EAC0, 7);
  return 0;
}
PC_R4_OVL(st1a, MainGate_cue_group1_00_spawn_actors, 0x80101D40)

i32 MainGate_cue_group1_02_place_linked_actors(Ps1Address w) {
  if (cue_frame(w) != 0) return 0;
  place(w, 1, -490, -1, -2460, 2504);
  place(w, 2, -414, -1, -2384, 0);
  return 0;
}
PC_R4_OVL(st1a, MainGate_cue_group1_02_place_linked_actors, 0x80101DC0)

i32 MainGate_cue_group1_03_spawn_effects_and_place_actors(Ps1Address w) {
  if (cue_frame(w) == 0) {
    // Marks slots 3 to 6, the same four that a later row hides in
    // MainGate_opening_cue_29_position_linked_actors.
    mark_slots(w, 3);
    place(w, 1, 551, -1, -346, 1194);
    place(w, 2, 386, -1, -768, 1024);
  }
  St1a_draw_screen_flash(1);
  return 0;
}
PC_R4_OVL(st1a, MainGate_cue_group1_03_spawn_effects_and_place_actors, 0x80101E54)

i32 MainGate_cue_group1_04_draw_screen_flash(Ps1Address w) {
  // The limit is included: frames 0 to 84 draw the flash, 85 in all.
  if (cue_frame(w) <= 84) St1a_draw_screen_flash(1);
  return 0;
}
PC_R4_OVL(st1a, MainGate_cue_group1_04_draw_screen_flash, 0x80101FFC)

i32 MainGate_cue_group1_05_place_linked_actors(Ps1Address w) {
  if (cue_frame(w) != 0) return 0;
  place(w, 1, 768, -1, -256, 768);
  place(w, 2, 512, -1, -704, 1280);
  return 0;
}
PC_R4_OVL(st1a, MainGate_cue_group1_05_place_linked_actors, 0x80102030)

i32 MainGate_opening_cue_29_position_linked_actors(Ps1Address w) {
  if (cue_frame(w) != 0) return 0;
  place(w, 1, -192, -1, -320, 3584);
  place(w, 2, 60, -1, -512, 2048);
  hide(w, 3, 6);
  return 0;
}
PC_R4_OVL(st1a, MainGate_opening_cue_29_position_linked_actors, 0x801020C4)

i32 MainGate_cue_group1_09_place_linked_actor(Ps1Address w) {
  if (cue_frame(w) == 0) place(w, 0, 0, -1, 512, 2048);
  return 0;
}
PC_R4_OVL(st1a, MainGate_cue_group1_09_place_linked_actor, 0x801021A8)

i32 MainGate_cue_group1_0A_place_linked_actors(Ps1Address w) {
  if (cue_frame(w) != 0) return 0;
  place(w, 1, -31, -1, -512, 2048);
  place(w, 2, 31, -1, -512, 2048);
  return 0;
}
PC_R4_OVL(st1a, MainGate_cue_group1_0A_place_linked_actors, 0x801021FC)

// The closing fade cannot be cut.
i32 MainGate_cue_group1_0C_start_fade(Ps1Address w) {
  // The fade starts once, on frame 220, and skipping is blocked in the same call. This handler
  // does not lift the block again.
  if (cue_frame(w) != 220) return 0;
  Fade_start_task(10);
  pending_bit(w, true);
  return 0;
}
PC_R4_OVL(st1a, MainGate_cue_group1_0C_start_fade, 0x80102290)

// ---- Rows that do nothing ----

i32 MainGate_step_opening_cue_01_idle(Ps1Address) { return 0; }
PC_R4_OVL(st1a, MainGate_step_opening_cue_01_idle, 0x801013D4)
i32 MainGate_step_opening_cue_04_idle(Ps1Address) { return 0; }
PC_R4_OVL(st1a, MainGate_step_opening_cue_04_idle, 0x80101494)
i32 MainGate_step_opening_cue_05_idle(Ps1Address) { return 0; }
PC_R4_OVL(st1a, MainGate_step_opening_cue_05_idle, 0x8010149C)
i32 MainGate_step_opening_cue_08_idle(Ps1Address) { return 0; }
PC_R4_OVL(st1a, MainGate_step_opening_cue_08_idle, 0x801015E4)
i32 MainGate_step_opening_cue_09_idle(Ps1Address) { return 0; }
PC_R4_OVL(st1a, MainGate_step_opening_cue_09_idle, 0x801015EC)
i32 MainGate_step_opening_cue_0A_idle(Ps1Address) { return 0; }
PC_R4_OVL(st1a, MainGate_step_opening_cue_0A_idle, 0x801015F4)
i32 MainGate_step_opening_cue_0B_idle(Ps1Address) { return 0; }
PC_R4_OVL(st1a, MainGate_step_opening_cue_0B_idle, 0x801015FC)
i32 MainGate_step_opening_cue_0C_idle(Ps1Address) { return 0; }
PC_R4_OVL(st1a, MainGate_step_opening_cue_0C_idle, 0x80101604)
i32 MainGate_step_opening_cue_0E_idle(Ps1Address) { return 0; }
PC_R4_OVL(st1a, MainGate_step_opening_cue_0E_idle, 0x801017F4)
i32 MainGate_step_opening_cue_0F_idle(Ps1Address) { return 0; }
PC_R4_OVL(st1a, MainGate_step_opening_cue_0F_idle, 0x801017FC)
i32 MainGate_step_opening_cue_10_idle(Ps1Address) { return 0; }
PC_R4_OVL(st1a, MainGate_step_opening_cue_10_idle, 0x80101804)
i32 MainGate_step_opening_cue_11_idle(Ps1Address) { return 0; }
PC_R4_OVL(st1a, MainGate_step_opening_cue_11_idle, 0x8010180C)
i32 MainGate_step_opening_cue_12_idle(Ps1Address) { return 0; }
PC_R4_OVL(st1a, MainGate_step_opening_cue_12_idle, 0x80101814)
i32 MainGate_step_opening_cue_13_idle(Ps1Address) { return 0; }
PC_R4_OVL(st1a, MainGate_step_opening_cue_13_idle, 0x8010181C)
i32 MainGate_step_opening_cue_14_idle(Ps1Address) { return 0; }
PC_R4_OVL(st1a, MainGate_step_opening_cue_14_idle, 0x80101824)
i32 MainGate_step_opening_cue_16_idle(Ps1Address) { return 0; }
PC_R4_OVL(st1a, MainGate_step_opening_cue_16_idle, 0x80101884)
i32 MainGate_step_opening_cue_17_idle(Ps1Address) { return 0; }
PC_R4_OVL(st1a, MainGate_step_opening_cue_17_idle, 0x8010188C)
i32 MainGate_step_opening_cue_18_idle(Ps1Address) { return 0; }
PC_R4_OVL(st1a, MainGate_step_opening_cue_18_idle, 0x80101894)
i32 MainGate_step_opening_cue_1A_idle(Ps1Address) { return 0; }
PC_R4_OVL(st1a, MainGate_step_opening_cue_1A_idle, 0x8010194C)
i32 MainGate_step_opening_cue_01_group_01_idle(Ps1Address) { return 0; }
PC_R4_OVL(st1a, MainGate_step_opening_cue_01_group_01_idle, 0x80101DB8)
i32 MainGate_step_opening_cue_07_group_01_idle(Ps1Address) { return 0; }
PC_R4_OVL(st1a, MainGate_step_opening_cue_07_group_01_idle, 0x80102198)
i32 MainGate_step_opening_cue_08_group_01_idle(Ps1Address) { return 0; }
PC_R4_OVL(st1a, MainGate_step_opening_cue_08_group_01_idle, 0x801021A0)
i32 MainGate_step_opening_cue_0B_group_01_idle(Ps1Address) { return 0; }
PC_R4_OVL(st1a, MainGate_step_opening_cue_0B_group_01_idle, 0x80102288)
}  // namespace st1a
