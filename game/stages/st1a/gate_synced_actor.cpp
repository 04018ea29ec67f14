// Stage overlay 0x1A: the kind-0x13 actor that acts out the title sequence
// beside the player (slot 1) on the scene's sub-cues and frames, the kind's
// small set-up and clip steps, the starters of its byte-script tracks and the
// stage's vertex-row script steppers (script pairs over rows 4/6 and
// 0x0D/0x0F, and the single script of the talking actor).
#include "game/actors/actors.h"
#include "game/stage/framework/scene_actors.h"
#include "game/stage/objects/value_scripts.h"
#include "game/stages/st1a/gate_boss.h"
#include "game/stages/st1a/gate_cast.h"
#include "game/stages/st1a/st1a.h"

namespace st1a {
namespace {

constexpr stg::CellGrid kCells62x58{62, 58, 4}, kCells45x60{45, 60, 5};
// The packed numbers hold two row numbers each, low half first: 0x50004 is 4 and 5, 0x70006 is 6
// and 7. Only the low ones appear in the names of the steppers.
constexpr stg::ModelScriptPair kRows0406{stg::kByteScript, stg::kPairCursorLayout, kCells62x58, 0x50004, 0x70006};
constexpr stg::ModelScriptPair kRows0D0F{stg::kByteScript, stg::kPairCursorLayout, kCells62x58, 0xE000D, 0x10000F};
// The talking actor's block: script +0x04, value, previous value and cursor from +0x08.
constexpr stg::ModelScriptPair kTextScript{stg::kByteScript, {0x04, 0x04, 0x08, 0x08}, kCells45x60, 0x80007, 0x80007};

// The track starters' script tables.
constexpr Ps1Address kTrackTable0A = 0x80132164, kTrackTable1A = 0x801321B8, kTrackTable0B = 0x80132B2C,
                     kTrackTable1B = 0x80132BAC;

// Entry n of the table is a four-byte script address, so n 7 reads at table + 28. The cursor and
// hold are cleared with the change of script, or the new one would take over the old one's place.
// n is not checked.
void start_track(Ps1Address track, u32 half, Ps1Address table, i32 n) {
  ps1_w32(track + (half == 0 ? kTrackScript0 : kTrackScript1),
          ps1_r32(static_cast<Ps1Address>(c_add(static_cast<i32>(table), c_mul(4, n)))));
  ps1_w8(track + (half == 0 ? kTrackCursor0 : kTrackCursor1), 0);
  ps1_w8(track + (half == 0 ? kTrackHold0 : kTrackHold1), 0);
}

// The synced character's fields.
constexpr u32 kKeyframe = 0xA4, kFrameControl = 0xA7, kClip = 0xAC, kClipPlaying = 0xAD, kTint = 0x15E,
              kCounter = 0x4E0, kStartFrame = 0x4E2, kShadow = 0x4F2;

u8 sub_cue(Ps1Address w) { return ps1_rec<SceneWork>(w).sub_cue; }
u32 frame(Ps1Address w) { return ps1_rec<SceneWork>(w).frames_in_record; }
void clip(Ps1Address r, i32 n, i32 from = 0) {
  ps1_w8(r + kClip, c_u8(n));
  ps1_w16(r + kStartFrame, c_u16(from));
}
void restart_a(Ps1Address r, Ps1Address cursor, i32 n) {
  stg::Stg_start_first_script_cursor(r, cursor, static_cast<u32>(n), kKind13Routines);
}
void restart_b(Ps1Address r, Ps1Address cursor, i32 n) {
  stg::Stg_start_second_script_cursor(r, cursor, static_cast<u32>(n), kKind13Routines);
}
void set_state(Ps1Address r, i32 s) { ps1_w8(r + kRecState, c_u8(s)); }

// The synced character's restarts and moves on sub-cue `sub` at frame
// `frame` in state `state` (-1: no restart, no clip, no turn, no next state).
struct SyncCue {
  // The state, sub-cue and frame are matched exactly. a and b are numbers for the first and second
  // script, yaw is in 4096ths of a turn, and a yaw of 0 is a real turn and not a skip.
  u8 state, sub;
  u16 frame;
  i16 a, b, clip, yaw, next;
};
// Rows need not be in time order, because no two share the same state, sub-cue and frame and the
// search wants all three. State 6 on sub-cue 16, frame 1, restarts scripts 150 and 163 and goes to
// 7, and only then can the state 7 row for frame 10 match. State 6 has no later row, so if that
// one frame were skipped the actor would stay in it.
constexpr SyncCue kSyncCues[] = {
    {0, 6, 60, -1, -1, -1, -1, 1},
    {2, 8, 30, 155, -1, -1, -1, -1},
    {2, 10, 10, 156, 167, -1, -1, 3},
    {3, 11, 30, -1, -1, 2, -1, 4},
    {5, 13, 1, -1, -1, 4, -1, 6},
    {6, 13, 30, 157, 168, -1, -1, -1},
    {6, 13, 125, 157, 168, -1, -1, -1},
    {6, 13, 210, 157, 168, -1, -1, -1},
    {6, 13, 260, 157, 168, -1, -1, -1},
    {6, 13, 105, 148, 159, -1, -1, -1},
    {6, 13, 192, 148, 159, -1, -1, -1},
    {6, 13, 235, 148, 159, -1, -1, -1},
    {6, 13, 333, 148, 159, -1, -1, -1},
    {6, 13, 365, 150, 169, -1, -1, -1},
    {6, 13, 380, -1, 170, -1, -1, -1},
    {6, 13, 430, -1, 161, -1, -1, -1},
    {6, 15, 1, 151, 162, -1, -1, -1},
    {6, 16, 1, 150, 163, -1, -1, 7},
    {7, 16, 10, -1, 170, -1, -1, -1},
    {7, 16, 35, -1, 163, -1, -1, -1},
    {7, 16, 80, 152, 170, -1, -1, -1},
    {7, 16, 130, 152, 170, -1, -1, -1},
    {7, 16, 100, -1, 161, -1, -1, -1},
    {7, 16, 180, -1, 161, -1, -1, -1},
    {7, 16, 200, 153, 170, -1, -1, -1},
    {7, 16, 290, -1, 164, -1, -1, -1},
    {7, 16, 300, -1, -1, 5, -1, 8},
    {8, 16, 320, 151, 171, -1, -1, -1},
    {8, 16, 360, -1, 165, -1, -1, -1},
    {8, 18, 1, 151, 162, 4, 256, 9},
    {9, 18, 30, -1, 171, -1, -1, -1},
    {9, 18, 120, -1, -1, 6, -1, -1},
    {9, 18, 220, -1, 162, -1, -1, -1},
    {9, 20, 1, 148, 159, -1, -1, 10},
    {10, 20, 20, 151, 168, -1, -1, -1},
    {10, 20, 159, 151, 168, -1, -1, -1},
    {10, 20, 278, 151, 168, -1, -1, -1},
    {10, 20, 135, 148, 159, -1, -1, -1},
    {10, 20, 254, 148, 159, -1, -1, -1},
    {10, 20, 420, 148, 159, -1, -1, -1},
    {10, 20, 425, 154, -1, 7, -1, -1},
    {10, 20, 430, -1, 171, -1, -1, -1},
    {10, 20, 560, -1, 171, -1, -1, -1},
    {10, 20, 535, -1, 162, -1, -1, -1},
    {10, 21, 1, 151, 166, 4, 1024, 11},
    {11, 22, 10, -1, 172, -1, -1, -1},
    {11, 22, 60, -1, 172, -1, -1, -1},
    {11, 22, 120, -1, 172, -1, -1, -1},
    {11, 22, 200, -1, 172, -1, -1, -1},
    {11, 22, 40, -1, 166, -1, -1, -1},
    {11, 22, 105, -1, 166, -1, -1, -1},
    {11, 22, 190, -1, 166, -1, -1, -1},
    {11, 23, 1, 148, 159, 8, 0, 12},
    {12, 24, 10, -1, -1, -1, -1, 13},
    {13, 25, 1, -1, -1, 9, -1, 14},
    {14, 30, 30, 157, 168, -1, -1, -1},
    {14, 30, 90, 157, 168, -1, -1, -1},
    {14, 30, 250, 157, 168, -1, -1, -1},
    {14, 30, 410, 157, 168, -1, -1, -1},
    {14, 30, 60, 148, 159, -1, -1, -1},
    {14, 30, 220, 148, 159, -1, -1, -1},
    {14, 30, 400, 148, 159, -1, -1, -1},
    {14, 30, 470, 148, 159, -1, -1, -1},
    {14, 31, 10, 157, 168, -1, -1, 15},
    {15, 31, 20, 148, 159, -1, -1, -1},
};

// States whose clip holds its start pose.
bool holds_pose(u8 s) { return s <= 2 || s == 12 || s == 14 || s == 16 || s == 17; }

}  // namespace

// The _a and _b starters differ only in their script tables, while 0 and 1 pick the half of the
// track. The halves have separate cursors and holds, so one can be restarted without disturbing
// the other.
void St1a_start_script_track_0_a(Ps1Address track, i32 n) { start_track(track, 0, kTrackTable0A, n); }
PC_R4_OVL(st1a, St1a_start_script_track_0_a, 0x80111F40)
void St1a_start_script_track_1_a(Ps1Address track, i32 n) { start_track(track, 1, kTrackTable1A, n); }
PC_R4_OVL(st1a, St1a_start_script_track_1_a, 0x80111F60)
void St1a_start_script_track_0_b(Ps1Address track, i32 n) { start_track(track, 0, kTrackTable0B, n); }
PC_R4_OVL(st1a, St1a_start_script_track_0_b, 0x80117910)
void St1a_start_script_track_1_b(Ps1Address track, i32 n) { start_track(track, 1, kTrackTable1B, n); }
PC_R4_OVL(st1a, St1a_start_script_track_1_b, 0x80117930)

void St1a_step_model_row_script_pair_rows_04_06(Ps1Address record, Ps1Address cursor) {
  stg::Stg_step_model_row_script_pair(record, cursor, kRows0406);
}
PC_R4_OVL(st1a, St1a_step_model_row_script_pair_rows_04_06, 0x80111C40)
void St1a_step_model_row_script_pair_rows_0D_0F(Ps1Address record, Ps1Address cursor) {
  stg::Stg_step_model_row_script_pair(record, cursor, kRows0D0F);
}
PC_R4_OVL(st1a, St1a_step_model_row_script_pair_rows_0D_0F, 0x80119114)
void Stg_text_advance_cursor(Ps1Address record, Ps1Address cursor) {
  stg::Stg_step_model_row_script(record, cursor, kTextScript);
}
PC_R4_OVL(st1a, Stg_text_advance_cursor, 0x801130D0)

i32 St1a_init_record_eighth_scale(Ps1Address r) {
  ps1_w8(r, ps1_r8(r) | 2);
  stg::bind_and_scale(r);
  ps1_w32(r + 0x78, 0);
  return 0;
}
PC_R4_OVL(st1a, St1a_init_record_eighth_scale, 0x80117AB4)

i32 St1a_actor_init_with_owner(Ps1Address r) {
  ps1_w8(r, ps1_r8(r) | 2);
  stg::bind_and_scale(r);
  // The mode moves on before the first step is run in this same call, so that step already finds
  // the new mode.
  ps1_w8(r + kRecMode, c_u8(ps1_r8(r + kRecMode) + 1));
  ps1_w32(r + 0x78, 0);
  MainGate_step_kind_13_scene_indexed_mode(r);
  return 0;
}
PC_R4_OVL(st1a, St1a_actor_init_with_owner, 0x80117B0C)

i32 St1a_init_actor_owner_states(Ps1Address r) {
  St1a_init_record_eighth_scale(r);
  // The track block of this actor begins at 0x4E0, the same offset the synced character uses for
  // its counter, so the two uses must not meet in one record.
  St1a_start_script_track_0_b(r + 0x4E0, 4);
  St1a_start_script_track_1_b(r + 0x4E0, 7);
  func_800322A8(r, 22, 0);
  // The shared set-up above leaves the mode alone, so it is advanced here.
  ps1_w8(r + kRecMode, c_u8(ps1_r8(r + kRecMode) + 1));
  return 0;
}
PC_R4_OVL(st1a, St1a_init_actor_owner_states, 0x80118270)

i32 St1a_step_actor_animation_801C(Ps1Address r) {
  func_80032488(r);
  return 0;
}
PC_R4_OVL(st1a, St1a_step_actor_animation_801C, 0x8011801C)

i32 Stg_scene_synced_actor_init(Ps1Address r, Ps1Address, Ps1Address cursor) {
  ps1_w8(r, ps1_r8(r) | 2);
  stg::bind_and_scale(r);
  ps1_w32(r + 0x78, 0);
  ps1_w8(r + kClipPlaying, 0xFF);
  ps1_w16(cursor, 0);
  ps1_w16(cursor + 2, 0);
  restart_a(r, cursor, 147);
  restart_b(r, cursor, 158);
  // Subtype 0 acts the scene in mode 1 and starts almost black, as 0x421 is level 1 in each
  // five-bit colour channel. Other subtypes get 0x4210, level 16, with the shadow field at 1, and
  // go to mode 2.
  const bool acting = ps1_r8(r + kRecSubtype) == 0;
  ps1_w16(r + kTint, acting ? 0x421 : 0x4210);
  ps1_w8(r + kClip, acting ? 1 : 0);
  ps1_w8(r + kShadow, acting ? 0 : 1);
  ps1_w8(r + kRecMode, acting ? 1 : 2);
  for (const u32 off : {kRecState, kRecStep, kRecSubStep}) ps1_w8(r + off, 0);
  return 0;
}
PC_R4_OVL(st1a, Stg_scene_synced_actor_init, 0x80118560)

i32 Stg_step_scene_synced_actor(Ps1Address r, Ps1Address w, Ps1Address cursor) {
  // The state is read once, so a change made below takes effect on the next call and no call
  // passes through two states.
  const u8 s = ps1_r8(r + kRecState);
  // 0xFF matches none of the clip numbers used here, 0 to 9. It is written again on each call for
  // as long as the state holds its pose.
  if (holds_pose(s)) ps1_w8(r + kClipPlaying, 0xFF);
  switch (s) {
    case 1: {
      const i32 n = ps1_load<i16>(r + kCounter) + 1;
      ps1_w16(r + kCounter, c_u16(n));
      // Brightens one level every eight calls, all three channels together: count 8 gives 0x842
      // and count 120 gives 16 * 0x421 = 0x4210, the tint the other subtypes start with.
      ps1_w16(r + kTint, c_u16((n >> 3) * 0x421 + 0x421));
      if (n >= 120) {
        ps1_w16(r + kCounter, 0);
        set_state(r, 2);
      }
      return 0;
    }
    case 4:
      // A one-time change: the shadow field goes to 1 and z drops by 256 in both the whole-unit
      // field and the 16.16 one, which must stay in step. It belongs to state 4, so if the actor
      // leaves that state before this frame the move is skipped.
      if (sub_cue(w) == 12 && frame(w) == 1) {
        ps1_w8(r + kShadow, 1);
        ps1_w16(r + 0x18, c_u16(ps1_load<i16>(r + 0x18) - 256));
        ps1_store<i32>(r + 0x24, c_sub(ps1_load<i32>(r + 0x24), 256 << 16));
      }
      if (c_s8(ps1_r8(r + kFrameControl)) == -1) {
        clip(r, 3);
        set_state(r, 5);
      }
      return 0;
    case 15:
      // Freezes the actor on keyframe 39: clip 9 is set to start at 39 and state 16 holds its
      // start pose. Until then the case breaks out of the switch instead of returning, since state
      // 15 still has a row of its own in the cue table.
      if (ps1_r8(r + kKeyframe) == 39) {
        clip(r, 9, 39);
        set_state(r, 16);
        return 0;
      }
      break;
    case 16:
      if (sub_cue(w) == 33 && frame(w) == 1) {
        ps1_w8(r + kShadow, 0);
        // No row or case handles state 17, so the actor stays in it.
        set_state(r, 17);
      }
      return 0;
    default: break;
  }
  for (const SyncCue& c : kSyncCues) {
    if (c.state != s || c.sub != sub_cue(w) || c.frame != frame(w)) continue;
    if (c.a >= 0 && c.b >= 0) {
      restart_a(r, cursor, c.a);
      restart_b(r, cursor, c.b);
    } else if (c.a >= 0) {
      restart_a(r, cursor, c.a);
    } else if (c.b >= 0) {
      restart_b(r, cursor, c.b);
    }
    if (c.yaw >= 0) ps1_w16(r + 0x56, c_u16(c.yaw));
    if (c.clip >= 0) clip(r, c.clip);
    if (c.next >= 0) set_state(r, c.next);
    break;
  }
  return 0;
}
PC_R4_OVL(st1a, Stg_step_scene_synced_actor, 0x80118638)

i32 Stg_step_scene_synced_actor_state_02_idle(Ps1Address, Ps1Address, Ps1Address) { return 0; }
PC_R4_OVL(st1a, Stg_step_scene_synced_actor_state_02_idle, 0x801190BC)

}  // namespace st1a
