// Stage overlay 0x00, the opening ruin's prompts and flagged objects: the
// controller that runs the area's entry operations (boxes on the map grid
// that open a message, hold the world, play a voice clip and set a story
// flag), the switch plate and barrier keyed to flag 0x607, and the two
// breakables and the pulsing model keyed to flags 0x608 and 0x609.
#include "console/gte/geom.h"
#include "game/render/render.h"
#include "game/stage/objects/tile_props.h"
#include "game/stages/st00/ruin.h"

namespace st00 {
namespace {

// Handler tables are indexed by a byte of the record: the first by the controller's mode, the
// second by a row's operation byte.
constexpr Ps1Address kControllerModes = 0x8011CB18, kOperations = 0x8011CB24;
// Both tables hold addresses of row lists. The area table is indexed by area number, while the
// reset table is walked until a 0xFFFFFFFF word.
constexpr Ps1Address kAreaLists = 0x8011CC9C, kResetLists = 0x8011C99C;
constexpr Ps1Address kDiscCueDelay = 0x8011CCE0, kAnswerPacks = 0x8011CCC0;
constexpr Ps1Address kSwitchModes = 0x8011CCE4, kRuinObjectModes = 0x8011CD2C;
constexpr Ps1Address kModelTable = 0x8011CD20, kBreakableTable = 0x8011CD14;
constexpr Ps1Address kHitRecords = 0x80122620;
// The two save areas and the hit records are packed end to end: 16 colour entries of 8 bytes run
// from 0x8012256C to 0x801225EC, and 25 halfwords end at 0x8012261E, just below kHitRecords.
// Saving more entries would overwrite the next block.
constexpr Ps1Address kSavedColours = 0x8012256C, kSavedHalves = 0x801225EC;
constexpr Ps1Address kLocalRuinPoint = kGameLocalsAddr + 0xE20;   // 8 bytes: a breakable's queued point
constexpr Ps1Address kLocalRuinColour = kGameLocalsAddr + 0xE28;  // 8 bytes: a vertex-colour entry
constexpr u32 kAllPrompsOff = 0x622;
// The wide mask is the narrow one plus 0x28. A prompt must release every bit it took, so both ends
// have to use matching masks.
constexpr u32 kHoldWide = 0x27E, kHoldNarrow = 0x256;
constexpr u32 kWindow0Open = 1u << 27;
constexpr u8 kControlHeld = 0x40;  // player control flags +0xBD bit 6
constexpr u32 kPlayerControl = 0xBD;

u8 b(Ps1Address r, u32 off) { return ps1_r8(r + off); }
void set_b(Ps1Address r, u32 off, u32 v) { ps1_w8(r + off, c_u8(v)); }
i16 h(Ps1Address r, u32 off) { return s16_at(r + off); }
void set_h(Ps1Address r, u32 off, i32 v) { ps1_w16(r + off, c_u16(v)); }
// Steps to the next entry of the record's mode table, so it depends on the table's order; most
// other transitions here write the mode number directly.
void next_mode(Ps1Address r) { set_b(r, kRecMode, b(r, kRecMode) + 1u); }
void sound_at(Ps1Address r, i32 id) { func_8001A050(id, r + 0x38); }

// ---- Entry rows ----
constexpr u32 kRowOp = 0, kRowMessage = 1, kRowX = 2, kRowZ = 3, kRowWidth = 4, kRowDepth = 6, kRowState = 8,
              kRowCounter = 0x0C;
u8 state(Ps1Address row) { return b(row, kRowState); }
void set_state(Ps1Address row, u32 s) { set_b(row, kRowState, s); }
bool window_open() { return (ps1_r32(kTextStatusWord) & kWindow0Open) != 0; }
// The message number is a signed byte of the row. The add picks a neighbouring message, so a row
// with variants needs its messages numbered consecutively.
void message(Ps1Address row, i32 add = 0) { func_80053A08(0, static_cast<i8>(b(row, kRowMessage)) + add); }
// Changes only bit 6 and writes the other control bits back as they were.
void control_held(bool on) {
  const u8 c = ps1_r8(kPlayerRecordAddr + kPlayerControl);
  ps1_w8(kPlayerRecordAddr + kPlayerControl, on ? c | kControlHeld : c & ~kControlHeld);
}
// A zero mask makes no call at all, which is how a prompt that holds nothing is written.
void hold(u32 mask, bool on) {
  if (mask) func_8002EE90(mask, on ? 1 : 2);
}
// Opening and closing both set bit 0: it is the controller's live bit, and
// a clear one would stop the walker stepping the area's later rows.
void controller_bit(Ps1Address c) { set_b(c, 0, b(c, 0) | 1u); }
bool inside(Ps1Address c, Ps1Address row) { return St00_test_record_in_entry_box(c, row) != 0; }

// How a prompt differs from the plain one.
struct Prompt {
  // The story flag set on closing. Once it is set the prompt never opens again, whatever the row's
  // state says.
  u32 own;
  i32 clip;  // -1: none
  // Mask passed to hold() on opening and again on closing; 0 holds nothing.
  u32 hold;
  // control decides whether the player's held bit is set and cleared, and controller whether the
  // live bit is written on opening and closing.
  bool control = true, controller = true;
};

// Opening and closing of a prompt.
void open_prompt(Ps1Address c, Ps1Address row, const Prompt& p, i32 add = 0) {
  // State 1 is what close_prompt looks for, so a row has to pass through here before it can close.
  set_state(row, 1);
  message(row, add);
  if (p.control) control_held(true);
  hold(p.hold, true);
  if (p.controller) controller_bit(c);
}
// Acts only on a row in state 1 whose window has gone, and returns true just on that frame. The
// row stays in state 1 afterwards; it is the own flag, tested by the callers before they get here,
// that stops a second close.
bool close_prompt(Ps1Address c, Ps1Address row, const Prompt& p) {
  if (state(row) != 1 || window_open()) return false;
  if (p.clip >= 0) Cd_enqueue_7_id(static_cast<u32>(p.clip));
  func_8001DA8C(p.own);
  if (p.control) control_held(false);
  hold(p.hold, false);
  if (p.controller) controller_bit(c);
  return true;
}
bool prompts_off(u32 own) { return flag(kAllPrompsOff) || flag(own); }
// The box matters only for opening. A row in state 0 outside the box falls through to
// close_prompt, which ignores it, and an open prompt closes when its window does, even if the
// player has left the box.
i32 plain_prompt(Ps1Address c, Ps1Address row, const Prompt& p, i32 add = 0) {
  if (prompts_off(p.own)) return 0;
  if (state(row) == 0 && inside(c, row)) open_prompt(c, row, p, add);
  else close_prompt(c, row, p);
  return 0;
}
// The clip operations: no message, the clip queued again every frame inside
// the box until its flag is set.
i32 clip_cue(Ps1Address c, Ps1Address row, u32 own, u32 clip) {
  if (flag(own)) return 0;
  if (state(row) <= 1 && inside(c, row)) {
    set_state(row, 1);
    Cd_enqueue_7_id(clip);
  }
  return 0;
}
bool both_broken() { return flag(0x608) && flag(0x609); }

// ---- Switch objects ----
constexpr u32 kCounter = 0x0B, kYScale = 0x20, kSavedTile = 0x2C, kNewTile = 0x30, kTile = 0x44;
// Tile entries are 12 bytes and the word that gets swapped is at +8. The record holds the entry's
// index, by default at +0x44.
Ps1Address tile_word(Ps1Address r, u32 at = kTile) { return kTileIndexAddr + 12 * ps1_r32(r + at) + 8; }
void release_prop(Ps1Address r) { Pool_defer_classE0_free(r); }
// Writes elements 0, 4 and 8 of the 3x3 halfword matrix at +0x18, where 4096 is a scale of one.
// The middle one, at +0x20, is the kYScale that the switch objects animate.
void unit_diagonal(Ps1Address r, i16 v) {
  for (u32 i = 0; i < 3; ++i) ps1_store<i16>(r + 0x18 + 8 * i, v);
}

// ---- Flagged ruin objects ----
Ps1Address hit_record(Ps1Address r) { return kHitRecords + 16 * (b(r, kRecSubtype) & 1u); }
u32 break_flag(Ps1Address r) { return (b(r, kRecSubtype) & 0x1F) ? 0x609 : 0x608; }
ModelRef colour_ref(u32 i) { return 0x10000 + i; }

}  // namespace

// ---- Prompt controller ----

i32 St00_dispatch_entry_op_state(Ps1Address c) {
  return stg::call({kControllerModes, 1}, b(c, kRecMode), c, "prompt controller mode");
}

// Puts every row of the listed lists back to state 0 so that prompts can open again. Only the
// state is cleared; operations that use the row's counter set it themselves before relying on it.
i32 St00_init_entry_op_lists(Ps1Address c) {
  set_b(c, kRecMode, 1);
  for (Ps1Address at = kResetLists;; at += 4) {
    const u32 list = ps1_r32(at);
    if (list == 0xFFFFFFFF) break;
    // A zero word is a gap, not the end, so the walk goes on past it.
    if (list == 0) continue;
    for (Ps1Address row = list; static_cast<i8>(b(row, kRowOp)) != -1; row += 16) set_state(row, 0);
  }
  return 0;
}

// Runs each row of the current area's list once per call. The player's cell must be stored first,
// since the box tests of all the rows read it from the controller.
i32 St00_run_entry_op_list(Ps1Address c) {
  const auto& p = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
  // One cell is 512 units. The arithmetic shift rounds down, so x = 1300 gives cell 2 and x = -193
  // gives cell -1. The z cell goes to +0x3A, directly after x.
  set_h(c, 0x38, c_sra(p.pos[0], 9));
  set_h(c, 0x3A, c_sra(p.pos[2], 9));
  const Ps1Address list = ps1_r32(c_add(kAreaLists, c_mul(4, stg::area())));
  // An operation byte of -1 ends the list and must be caught before it is used as a table index.
  for (Ps1Address row = list; static_cast<i8>(b(row, kRowOp)) != -1; row += 16)
    game_table_fn<i32(Ps1Address, Ps1Address)>(kOperations, b(row, kRowOp), "entry operation", 1)(c, row);
  return 0;
}

i32 St00_defer_classE0_free_45D4(Ps1Address c) {
  release_prop(c);
  return 0;
}

// One unsigned compare per axis covers both edges. With a box at cell 5 and width 4, cells 5 to 8
// pass, while cell 3 gives -2, which wraps to 65534 and fails. A width or depth of 0 never
// matches.
i32 St00_test_record_in_entry_box(Ps1Address c, Ps1Address row) {
  const u16 dx = c_u16(h(c, 0x38) - static_cast<i8>(b(row, kRowX)));
  const u16 dz = c_u16(h(c, 0x3A) - static_cast<i8>(b(row, kRowZ)));
  return dx < ps1_r16(row + kRowWidth) && dz < ps1_r16(row + kRowDepth) ? 1 : 0;
}

// Flag 0x610, which ends this cue, is set when the 0x610 prompt closes.
i32 St00_step_scene_flag_610_stream_cue(Ps1Address c, Ps1Address row) { return clip_cue(c, row, 0x610, 0); }
// Flag 0x615, which ends this cue, is set as the area clear dialog starts.
i32 St00_step_scene_flag_615_stream_cue(Ps1Address c, Ps1Address row) { return clip_cue(c, row, 0x615, 10); }

i32 St00_step_scene_flag_610_prompt(Ps1Address c, Ps1Address row) { return plain_prompt(c, row, {0x610, 5, kHoldWide}); }
// Neither holds the world nor touches the player's control bit or the controller's live bit, so
// only the message, the clip and the flag remain.
i32 St00_step_scene_flag_612_prompt(Ps1Address c, Ps1Address row) {
  return plain_prompt(c, row, {0x612, 6, 0, false, false});
}
i32 St00_step_scene_flag_613_prompt(Ps1Address c, Ps1Address row) {
  return plain_prompt(c, row, {0x613, -1, 0, false, false});
}
// Yaw 512 to 1535 is the quarter turn centred on 1024, with 4096 to a full turn. Facing that way
// gives the row's own message, any other way the one after it. The choice counts only on the
// opening frame.
i32 St00_step_scene_flag_614_prompt(Ps1Address c, Ps1Address row) {
  const i16 yaw = ps1_rec<PlayerRecord>(kPlayerRecordAddr).angle[1];
  return plain_prompt(c, row, {0x614, -1, kHoldWide}, yaw >= 512 && yaw <= 1535 ? 0 : 1);
}
i32 St00_step_scene_flag_616_prompt(Ps1Address c, Ps1Address row) { return plain_prompt(c, row, {0x616, 14, kHoldWide}); }
i32 St00_step_scene_flag_617_prompt(Ps1Address c, Ps1Address row) { return plain_prompt(c, row, {0x617, 7, kHoldWide}); }

// Opens after the player has stayed in the box at height -193 for 90 calls in a row; the next such
// call opens it.
i32 St00_step_scene_flag_618_pose_prompt(Ps1Address c, Ps1Address row) {
  const Prompt p{0x618, 21, kHoldWide};
  if (prompts_off(p.own)) return 0;
  if (state(row) != 0) {
    close_prompt(c, row, p);
    return 0;
  }
  if (!inside(c, row) || ps1_rec<PlayerRecord>(kPlayerRecordAddr).pos[1] != -193) {
    // Leaving the box or changing height starts the wait again from zero.
    set_h(row, kRowCounter, 0);
    return 0;
  }
  if (h(row, kRowCounter) < 90) {
    set_h(row, kRowCounter, h(row, kRowCounter) + 1);
    return 0;
  }
  open_prompt(c, row, p);
  return 0;
}

// Opening this prompt also sets 0x618, which retires the 0x618 prompt, and 0x60B. Both are set on
// opening, without waiting for the window to close.
i32 St00_step_scene_flag_619_prompt(Ps1Address c, Ps1Address row) {
  const Prompt p{0x619, -1, 0, true, false};
  if (prompts_off(p.own)) return 0;
  if (state(row) == 0 && inside(c, row)) {
    open_prompt(c, row, p);
    func_8001DA8C(0x618);
    func_8001DA8C(0x60B);
  } else {
    close_prompt(c, row, p);
  }
  return 0;
}

// Holds the player and the world first, and shows the message only in a later state. Its own
// states 0, 1 and 2 replace open_prompt and close_prompt, whose single open state has no room for
// the wait between.
i32 St00_step_scene_flag_61A_prompt(Ps1Address c, Ps1Address row) {
  if (prompts_off(0x61A)) return 0;
  switch (state(row)) {
    case 0:
      if (!inside(c, row)) break;
      set_state(row, 1);
      hold(kHoldNarrow, true);
      control_held(true);
      break;
    case 1:
      // The message waits until the player's y equals the height func_80048E6C returns for the
      // player record.
      if (ps1_rec<PlayerRecord>(kPlayerRecordAddr).pos[1] != func_80048E6C(kPlayerRecordAddr)) break;
      set_state(row, 2);
      message(row);
      break;
    case 2:
      if (window_open()) break;
      func_8001DA8C(0x61A);
      control_held(false);
      hold(kHoldNarrow, false);
      break;
    default: break;
  }
  return 0;
}

// Once both breakables are gone the prompt no longer runs.
i32 St00_step_scene_flag_61B_prompt(Ps1Address c, Ps1Address row) {
  if (both_broken()) return 0;
  return plain_prompt(c, row, {0x61B, -1, kHoldWide});
}

// The breakables are tested only on opening, so a prompt already open can still close and release
// its holds after both are broken. If the 0x61B prompt has not been completed, the following
// message is used instead.
i32 St00_step_scene_flag_61C_prompt(Ps1Address c, Ps1Address row) {
  const Prompt p{0x61C, -1, kHoldWide};
  if (prompts_off(p.own)) return 0;
  if (state(row) == 0) {
    if (!both_broken() && inside(c, row)) open_prompt(c, row, p, flag(0x61B) ? 0 : 1);
  } else {
    close_prompt(c, row, p);
  }
  return 0;
}

// Opened by flag 0x60E rather than by the row's box. Stg_step_breakable_ruin_hit raises that flag,
// and it is cleared here as it is used, so one raise opens one prompt.
i32 St00_step_scene_flag_61D_prompt(Ps1Address c, Ps1Address row) {
  const Prompt p{0x61D, -1, kHoldWide};
  if (prompts_off(p.own)) return 0;
  if (state(row) == 0) {
    if (!flag(0x60E)) return 0;
    Sce_flag_clear(0x60E);
    open_prompt(c, row, p);
  } else {
    close_prompt(c, row, p);
  }
  return 0;
}

// Closing this one also sets 0x622, and from then on every operation that tests prompts_off
// returns at once.
i32 St00_step_scene_flag_61E_prompt(Ps1Address c, Ps1Address row) {
  const Prompt p{0x61E, -1, kHoldWide};
  if (prompts_off(p.own)) return 0;
  if (state(row) == 0 && inside(c, row)) open_prompt(c, row, p);
  else if (close_prompt(c, row, p)) func_8001DA8C(kAllPrompsOff);
  return 0;
}

// Tests only its own flag, so 0x622 does not silence it.
i32 St00_step_scene_flag_621_delayed_prompt(Ps1Address c, Ps1Address row) {
  if (flag(0x621)) return 0;
  switch (state(row)) {
    case 0: {
      // Flag 0x620 is read before it is cleared, and it is cleared on every call in this state. A
      // raise that comes while the player is outside the box is therefore lost, not kept for
      // later.
      const bool start = inside(c, row) && flag(0x620);
      Sce_flag_clear(0x620);
      if (!start) break;
      set_state(row, 1);
      control_held(true);
      hold(kHoldNarrow, true);
      set_h(row, kRowCounter, 60);
      break;
    }
    case 1:
      // The counter starts at 60 and must drop below zero, so the message comes on the 61st call
      // in this state.
      set_h(row, kRowCounter, h(row, kRowCounter) - 1);
      if (h(row, kRowCounter) >= 0) break;
      set_state(row, 2);
      hold(0x20, true);
      message(row);
      break;
    case 2:
      if (window_open()) break;
      func_8001DA8C(0x621);
      control_held(false);
      // 0x276 is the narrow mask from state 0 together with the 0x20 added in state 1, so
      // everything taken is released.
      hold(0x276, false);
      break;
    default: break;
  }
  return 0;
}

// Starts in the box once the switch has set 0x607, then waits for the box to be empty of foes.
// Setting 0x61F makes the barrier lower itself, and the barrier in turn sets 0x60A, which ends
// this operation.
i32 Stg_step_area_clear_dialog(Ps1Address c, Ps1Address row) {
  if (flag(0x60A)) return 0;
  // With 0x622 set the sequence still runs, but shows no messages and does not wait for windows;
  // otherwise the barrier would never be told to lower.
  const bool off = flag(kAllPrompsOff);
  switch (state(row)) {
    case 0:
      if (!inside(c, row) || !flag(0x607)) break;
      set_state(row, 1);
      set_h(row, kRowCounter, 0);
      func_8001DA8C(0x615);
      if (!off) message(row);
      break;
    case 1: {
      if (window_open() && !off) break;
      // The foes' cells: their i16 x and z taken unsigned, shifted right by 9.
      for (u32 i = 0; i < kPool20.slots; ++i) {
        const Ps1Address a = kPool20.first + kPool20.size * i;
        // Bit 0 of a pool slot marks it as in use; other slots are skipped. A single foe in the
        // box ends the call, and the whole pool is looked at again on the next.
        if ((ps1_r8(a) & 1) == 0) continue;
        const u16 dx = c_u16((ps1_r16(a + 0x14) >> 9) - static_cast<i8>(b(row, kRowX)));
        const u16 dz = c_u16((ps1_r16(a + 0x18) >> 9) - static_cast<i8>(b(row, kRowZ)));
        if (dx < ps1_r16(row + kRowWidth) && dz < ps1_r16(row + kRowDepth)) return 0;
      }
      set_state(row, 2);
      if (!off) message(row, 1);
      func_8001DA8C(0x61F);
      break;
    }
    case 2:
      if (!window_open() || off) set_state(row, 3);
      break;
    default: break;
  }
  return 0;
}

// Runs in order: delay, box, fade out, message, load by answer, fade back. Its closing flag,
// 0x608, is also the one break_flag gives for subtype 0.
i32 St00_step_script_disc_cue(Ps1Address c, Ps1Address row) {
  if (flag(0x608)) return 0;
  switch (state(row)) {
    case 0:
      set_state(row, 1);
      // Control is taken on the first call, before the delay and the box test, and is given back
      // only in state 4.
      control_held(true);
      [[fallthrough]];
    case 1:
      // One delay for every row of this operation.
      if (ps1_r32(kDiscCueDelay) < 61) {
        // Counts up to 61 and is not reset here, so once it has run out later rows pass straight
        // to the box test.
        ps1_w32(kDiscCueDelay, ps1_r32(kDiscCueDelay) + 1);
        break;
      }
      if (!inside(c, row)) break;
      set_state(row, 2);
      Fade_start_task(10);
      break;
    case 2:
      if (fade_running()) break;
      set_state(row, 3);
      message(row);
      func_8002EE90(0x2FF, 5);
      break;
    case 3: {
      if (window_open()) break;
      set_state(row, 4);
      // The low byte of the text status is the answer, counted from 0. Adding one makes the first
      // answer read word 1 of the pack table, and the same number is stored in the player record.
      const u32 a = (ps1_r32(kTextStatusWord) & 0xFF) + 1;
      Cd_enqueue_6(ps1_r32(kAnswerPacks + 4 * a));
      // The queue is waited on before the hold is changed and the fade back begins.
      Cd_wait_idle();
      ps1_w8(kPlayerRecordAddr + 0x170, c_u8(a));
      func_8002EE90(0x2FF, 10);
      Fade_start_task(2);
      break;
    }
    case 4:
      // Control returns and the flag is set only when the fade has finished.
      if (fade_running()) break;
      control_held(false);
      func_8001DA8C(0x608);
      break;
    default: break;
  }
  return 0;
}

// ---- Switch objects ----

i32 St00_dispatch_flag_607_object_state(Ps1Address r) {
  return stg::call({kSwitchModes, 1}, b(r, kRecMode), r, "switch object mode");
}

// Sets up one of two objects. Subtype 0 is the barrier, which goes through modes 1 to 4 and is
// then freed; any other subtype is the plate, which goes from 5 to 7. If 0x607 is already set,
// neither is kept.
i32 St00_init_object_unless_flag_607(Ps1Address r) {
  if (flag(0x607)) {
    release_prop(r);
    return 0;
  }
  set_b(r, 0, b(r, 0) | 6u);
  func_8002F9C4(r, r + kRecSubtype);
  unit_diagonal(r, 4096);
  ps1_w32(r + 0x40, 0x808080);
  if (b(r, kRecSubtype) != 0) {
    set_b(r, kRecMode, 5);
  } else {
    set_b(r, kRecMode, 1);
    // The barrier starts with no height and grows when the switch is pressed.
    set_h(r, kYScale, 0);
    ps1_w32(r + kTile, static_cast<u32>(Map_cell_tile(r + 0x38)));
    // The old tile word is saved now so that it can be put back when the barrier has nearly gone.
    ps1_w32(r + kSavedTile, ps1_r32(tile_word(r)));
    ps1_w32(r + kNewTile, func_8003AC24(0x40500));
  }
  Sce_flag_clear(0x607);
  return 0;
}

// Swaps the barrier's tile as the growth begins, not when it ends.
i32 St00_wait_flag_607_swap_idx_node(Ps1Address r) {
  if (!flag(0x607)) return 0;
  set_b(r, kRecMode, 2);
  set_b(r, kCounter, 8);
  sound_at(r, 281);
  ps1_w32(tile_word(r), ps1_r32(r + kNewTile));
  return 0;
}

i32 St00_step_grow_y_scale_then_shake(Ps1Address r) {
  set_b(r, kCounter, b(r, kCounter) - 1u);
  // Eight equal steps: a counter of 7 gives 512 and a counter of 0 gives 4096, full height.
  set_h(r, kYScale, (8 - b(r, kCounter)) << 9);
  if (b(r, kCounter) != 0) return 0;
  set_b(r, kRecMode, 3);
  Camera_set_shake_offset(30);
  sound_at(r, 280);
  return 0;
}

// Flag 0x61F comes from the area clear dialog. Setting 0x60A here ends that dialog's operation.
i32 St00_wait_flag_61F_set_flag_60A(Ps1Address r) {
  if (!flag(0x61F)) return 0;
  set_b(r, kRecMode, 4);
  set_b(r, kCounter, 64);
  func_8001DA8C(0x60A);
  sound_at(r, 281);
  return 0;
}

i32 St00_step_shrink_y_scale_then_free(Ps1Address r) {
  const u8 was = b(r, kCounter);
  set_b(r, kCounter, was - 1u);
  // The old tile returns with 16 steps left, when the scale is 16 << 6 = 1024, a quarter of full
  // height.
  if (was == 17) ps1_w32(tile_word(r), ps1_r32(r + kSavedTile));
  // From 64, the first step gives 63 << 6 = 4032 and the last gives 0, after which the record is
  // released.
  set_h(r, kYScale, b(r, kCounter) << 6);
  if (was == 1) {
    Sound_key_off_voice(15);
    release_prop(r);
  }
  return 0;
}

i32 St00_wait_player_near_set_flag_607(Ps1Address r) {
  const auto& p = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
  // Adding the reach and comparing unsigned tests both ends at once, as a value below the range
  // wraps to a large one. Reach 60 and span 120 allow -60 to 60 in x and z; 10 and 170 allow -10
  // to 160 in y.
  const auto near = [](i32 player, i32 plate, i32 reach, u32 span) {
    return static_cast<u32>(c_add(c_sub(player, plate), reach)) <= span;
  };
  if (!near(p.pos[0], h(r, 0x38), 60, 120) || !near(p.pos[2], h(r, 0x3C), 60, 120) || !near(p.pos[1], h(r, 0x3A), 10, 170)) return 0;
  func_8001DA8C(0x607);
  sound_at(r, 286);
  set_b(r, kRecMode, 6);
  set_b(r, kCounter, 16);
  return 0;
}

i32 St00_step_shrink_y_scale_to_zero(Ps1Address r) {
  set_b(r, kCounter, b(r, kCounter) - 1u);
  // The first step is 15 << 8 = 3840, one sixteenth below the starting 4096, so the plate sinks
  // evenly to 0.
  set_h(r, kYScale, b(r, kCounter) << 8);
  if (b(r, kCounter) == 0) set_b(r, kRecMode, 7);
  return 0;
}

i32 St00_idle_flag_607_object_state(Ps1Address) { return 0; }

i32 St00_defer_classE0_free_5E50(Ps1Address r) {
  release_prop(r);
  return 0;
}

// ---- Flagged ruin objects ----

i32 St00_dispatch_flagged_ruin_object_state(Ps1Address r) {
  return stg::call({kRuinObjectModes, 1}, b(r, kRecMode), r, "flagged ruin object mode");
}

// Bit 7 of the subtype picks a pulsing model over a breakable, and bits 5 and 6 give quarter
// turns. A breakable is dropped if its own flag is set, a model only when both breakables are
// gone.
i32 Stg_init_flagged_ruin_object(Ps1Address r) {
  set_b(r, 0, b(r, 0) | 6u);
  const u8 subtype = b(r, kRecSubtype);
  const bool model = (subtype & 0x80) != 0;
  if (model ? both_broken() : flag(break_flag(r))) {
    release_prop(r);
    return 0;
  }
  if (!model) set_b(r, kRecState, 0);
  ps1_w8(kLocalEffectModel, model ? 1 : 0);
  ps1_w32(r + 0x40, model ? 0x02808080 : 0x808080);
  ps1_w32(r + 0x10, model ? kModelTable : kBreakableTable);
  func_8002F9C4(r, kLocalEffectModel);
  for (u32 i = 0; i < 9; ++i) ps1_store<i16>(r + 0x18 + 2 * i, i % 4 == 0 ? 4096 : 0);
  // A breakable is drawn at 512, an eighth of full scale, with its y lowered by 32.
  if (!model) {
    set_h(r, 0x3A, h(r, 0x3A) - 32);
    unit_diagonal(r, 512);
  }
  // RotMatrixY multiplies the matrix already there, so the scale has to be written first. Subtype
  // 0xA0 gives 0x400, a quarter turn.
  RotMatrixY((subtype << 5) & 0xC00, reinterpret_cast<GteMatrix*>(ps1_to_host(r + 0x18)));
  std::memset(ps1_to_host(hit_record(r)), 0, 16);
  if (model) {
    // Only subtype 0x81 saves the colours and halfwords, and the 0xA0 model rebuilds its animation
    // from that copy, so the copy has to be made before that model first pulses.
    if (subtype == 0x81) {
      const Ps1Address set = ps1_r32(r + 0x14);
      for (u32 i = 0; i < 16; ++i) std::memmove(ps1_to_host(kSavedColours + 8 * i), Model_table_entry(set, colour_ref(i)), 8);
      std::memmove(ps1_to_host(kSavedHalves), Model_secondary_table_entry(set, colour_ref(0)), 50);
    }
    set_b(r, 0, b(r, 0) | 0x40u);
    set_b(r, kRecMode, 5);
    set_b(r, kRecStep, 0);
    if (subtype & 0x4F) {
      ps1_w32(r + 0x44, static_cast<u32>(Map_cell_tile(r + 0x38)));
      ps1_w32(r + 0x0C, ps1_r32(tile_word(r, 0x44)));
      // The arguments are read from words 10 onwards after kSwitchModes; low digits 0 and 1 land
      // at 0x8011CD0C and 0x8011CD10, directly below kBreakableTable.
      ps1_w32(r + 0x2C, func_8003AC24(ps1_r32(kSwitchModes + 4 * ((subtype & 0xFu) + 10))));
    }
  } else {
    set_b(r, kRecMode, 1);
    // Strength left. On a model the same byte is the pulse value instead.
    set_b(r, 0x0A, 100);
  }
  // A random start of 0 to 21 in steps of 3 spreads out the first sounds of the models; it stays
  // below the shortest period, 25.
  ps1_w32(r + 0x48, static_cast<u32>(3 * (psyq_rand() & 7)));
  return 0;
}

i32 Stg_step_breakable_ruin_hit(Ps1Address r) {
  const Ps1Address hr = hit_record(r);
  const u32 hit = ps1_r32(hr);
  // The low 24 bits are the damage; bit 29 breaks the object whatever its strength.
  const u32 damage = hit & 0xFFFFFF;
  if (damage != 0) {
    ps1_w32(r + 0x40, 0xFFFFFF);
  } else {
    set_b(r, 9, b(r, 9) - 1u);
    if (b(r, 9) == 0) {
      ps1_w32(r + 0x40, 0xFFC080);
      // The next flash comes after 2 or 18 quiet frames, chosen at random.
      set_b(r, 9, (psyq_rand() & 8) ? 18 : 2);
      sound_at(r, 284);
    } else {
      ps1_w32(r + 0x40, 0x808080);
    }
  }
  // The player record's word at +0x184 names this object. It is answered by raising 0x60E for the
  // 0x61D prompt, unless that prompt is done, and then cleared so that it counts once.
  if (ps1_r32(kPlayerRecordAddr + 0x184) == r) {
    if (!flag(0x61D)) func_8001DA8C(0x60E);
    ps1_w32(kPlayerRecordAddr + 0x184, 0);
    ps1_w32(r + 0x10, 0);
  }
  // Damage equal to the strength left does not break it: 100 against 100 leaves 0, and any later
  // damage then does.
  if (damage > b(r, 0x0A) || (hit & 0x20000000)) {
    // The heading is taken from the x and z halfwords only when the record's last halfword, at
    // +14, is zero; otherwise the old one stays.
    if (ps1_load<u64>(hr + 8) < (u64{1} << 48))
      set_h(r, 0x30, -ratan2(s16_at(hr + 8), s16_at(hr + 12)));
    next_mode(r);
    set_b(r, kCounter, 16);
    ps1_w32(r + 0x40, 0x808080);
    sound_at(r, 162);
    func_8001DA8C(break_flag(r));
  } else {
    // Cannot go below zero, since greater damage took the other branch.
    set_b(r, 0x0A, b(r, 0x0A) - damage);
    // Cleared so that the same hit is not taken off again on the next frame.
    ps1_w32(hr, 0);
    if (damage != 0) sound_at(r, 160);
  }
  ps1_store<i16>(kLocalRuinPoint, h(r, 0x38));
  ps1_store<i16>(kLocalRuinPoint + 2, c_s16(h(r, 0x3A) - 40));
  ps1_store<i16>(kLocalRuinPoint + 4, h(r, 0x3C));
  func_800341BC(kLocalRuinPoint, 80, 0, 0x8000, b(r, 1), hr, 0x4000000, 0x800000, 0);
  func_80051B68(r, 5, 0, 0);
  return 0;
}

i32 St00_spawn_kind5_fx_behind_heading(Ps1Address r) {
  // With no free slot the effect is left out, but the object still moves on to mode 9.
  if (const Ps1Address e = func_80031618()) {
    ps1_w8(e, 5);
    ps1_w8(e + 2, 0x80);
    ps1_w8(e + 3, 0x82);
    const i32 yaw = h(r, 0x30);
    // QUIRK: rsin is 4096 to one, so "25 / 1024" puts the piece 100 units behind.
    set_h(e, 0x38, h(r, 0x38) - rsin(yaw) * 25 / 1024);
    set_h(e, 0x3A, h(r, 0x3A));
    set_h(e, 0x3C, h(r, 0x3C) - rcos(yaw) * 25 / 1024);
  }
  set_b(r, kRecMode, 9);
  return 0;
}

// Animates colour and sound until both breakables are gone, then hands over to the fade. Only
// subtype 0xA0 rewrites the model's tables; the other models change just their own colour word.
i32 Stg_step_ruin_model_pulse(Ps1Address r) {
  const u8 subtype = b(r, kRecSubtype);
  if (subtype == 0xA0) {
    // Runs 0, 2, up to 60 and then back to 0, a cycle of 31 frames.
    u32 pulse = b(r, 0x0A) + 2u;
    if (pulse > 61) pulse = 0;
    set_b(r, 0x0A, pulse);
    const Ps1Address set = ps1_r32(r + 0x14);
    for (u32 i = 0; i < 16; ++i) {
      std::memmove(ps1_to_host(kLocalRuinColour), ps1_to_host(kSavedColours + 8 * i), 8);
      // The pulse is added to a fresh copy of the saved entry, so it never builds up from frame to
      // frame.
      for (u32 k = 0; k < 4; ++k) ps1_w8(kLocalRuinColour + k, c_u8(ps1_r8(kLocalRuinColour + k) + pulse));
      Model_table_entry_set(set, colour_ref(i), kLocalRuinColour);
    }
    u8* halves = Model_secondary_table_entry(set, colour_ref(0));
    for (u32 i = 0; i < 25; ++i) {
      // Each halfword moves by -3 to +4 from its saved value, again without drifting.
      const i32 v = c_add(c_sub(ps1_load<i16>(kSavedHalves + 2 * i), psyq_rand() & 7), 4);
      const u16 w = c_u16(v);
      std::memcpy(halves + 2 * i, &w, 2);
    }
  }
  ps1_w32(r + 0x48, ps1_r32(r + 0x48) + 1);
  i32 sound = 282, mask = 63, period = 25;
  u32 base = 0x02404040;
  if (both_broken()) {
    // Tests the same subtype bits as the setup, because only those models have a tile index and a
    // replacement word.
    if (subtype & 0x4F) ps1_w32(tile_word(r), ps1_r32(r + 0x2C));
    next_mode(r);
    set_b(r, kCounter, 8);
    return 0;
  }
  // With one breakable gone the models turn darker, flicker less and sound less often.
  if (flag(0x608) || flag(0x609)) {
    sound = 283;
    mask = 31;
    base = 0x02101010;
    period = 31;
  }
  // One random number times 0x010101 changes all three channels alike. The normal range is 0x40 to
  // 0x7F and the dimmed one 0x10 to 0x2F, so nothing carries into the top byte.
  ps1_w32(r + 0x40, base + static_cast<u32>(psyq_rand() & mask) * 0x010101u);
  // Only models with subtype bit 6 make the sound and restart the count.
  if (ps1_r32(r + 0x48) >= static_cast<u32>(period) && (subtype & 0x40)) {
    sound_at(r, sound);
    ps1_w32(r + 0x48, 0);
  }
  return 0;
}

i32 St00_step_colour_fade_out(Ps1Address r) {
  const u8 was = b(r, kCounter);
  set_b(r, kCounter, was - 1u);
  // The counter starts at 8, so the channels go from 0x40 down to 0x08 in steps of 8. The first
  // value matches the bottom of the normal pulse range.
  ps1_w32(r + 0x40, 0x02000000u + was * 0x080808u);
  if (was == 1) set_b(r, kRecMode, 9);
  return 0;
}

i32 St00_defer_classE0_free_6A7C(Ps1Address r) {
  release_prop(r);
  return 0;
}

i32 St00_idle_shootable_object_mode(Ps1Address) { return 0; }

}  // namespace st00

// Pairs each handler with its overlay address. The digits ending some names are the low half of
// that address, as in 45D4 for 0x801145D4.
PC_R4_OVL(st00, St00_dispatch_entry_op_state, 0x80114424)
PC_R4_OVL(st00, St00_init_entry_op_lists, 0x80114460)
PC_R4_OVL(st00, St00_run_entry_op_list, 0x80114504)
PC_R4_OVL(st00, St00_defer_classE0_free_45D4, 0x801145D4)
PC_R4_OVL(st00, St00_step_scene_flag_610_stream_cue, 0x801145F4)
PC_R4_OVL(st00, St00_step_scene_flag_610_prompt, 0x8011466C)
PC_R4_OVL(st00, St00_step_scene_flag_612_prompt, 0x80114774)
PC_R4_OVL(st00, St00_step_scene_flag_613_prompt, 0x80114838)
PC_R4_OVL(st00, St00_step_scene_flag_614_prompt, 0x801148F4)
PC_R4_OVL(st00, St00_step_scene_flag_615_stream_cue, 0x80114A34)
PC_R4_OVL(st00, St00_step_scene_flag_616_prompt, 0x80114C88)
PC_R4_OVL(st00, St00_step_scene_flag_617_prompt, 0x80114D90)
PC_R4_OVL(st00, St00_step_scene_flag_618_pose_prompt, 0x80114E98)
PC_R4_OVL(st00, St00_step_scene_flag_619_prompt, 0x80114FE0)
PC_R4_OVL(st00, St00_step_scene_flag_61A_prompt, 0x801150CC)
PC_R4_OVL(st00, St00_step_scene_flag_61B_prompt, 0x80115210)
PC_R4_OVL(st00, St00_step_scene_flag_61C_prompt, 0x80115330)
PC_R4_OVL(st00, St00_step_scene_flag_61D_prompt, 0x80115480)
PC_R4_OVL(st00, St00_step_scene_flag_61E_prompt, 0x801155A4)
PC_R4_OVL(st00, St00_step_scene_flag_621_delayed_prompt, 0x801156C8)
PC_R4_OVL(st00, Stg_step_area_clear_dialog, 0x80114AAC)
PC_R4_OVL(st00, St00_step_script_disc_cue, 0x80115848)
PC_R4_OVL(st00, St00_test_record_in_entry_box, 0x801159F8)
PC_R4_OVL(st00, St00_dispatch_flag_607_object_state, 0x80115A4C)
PC_R4_OVL(st00, St00_init_object_unless_flag_607, 0x80115A88)
PC_R4_OVL(st00, St00_wait_flag_607_swap_idx_node, 0x80115B64)
PC_R4_OVL(st00, St00_step_grow_y_scale_then_shake, 0x80115BD8)
PC_R4_OVL(st00, St00_wait_flag_61F_set_flag_60A, 0x80115C4C)
PC_R4_OVL(st00, St00_step_shrink_y_scale_then_free, 0x80115CA4)
PC_R4_OVL(st00, St00_wait_player_near_set_flag_607, 0x80115D38)
PC_R4_OVL(st00, St00_step_shrink_y_scale_to_zero, 0x80115DF4)
PC_R4_OVL(st00, St00_idle_flag_607_object_state, 0x80115E48)
PC_R4_OVL(st00, St00_defer_classE0_free_5E50, 0x80115E50)
PC_R4_OVL(st00, St00_dispatch_flagged_ruin_object_state, 0x80115E70)
PC_R4_OVL(st00, Stg_init_flagged_ruin_object, 0x80115EAC)
PC_R4_OVL(st00, Stg_step_breakable_ruin_hit, 0x801161D4)
PC_R4_OVL(st00, St00_spawn_kind5_fx_behind_heading, 0x8011668C)
PC_R4_OVL(st00, Stg_step_ruin_model_pulse, 0x80116750)
PC_R4_OVL(st00, St00_step_colour_fade_out, 0x80116A08)
PC_R4_OVL(st00, St00_defer_classE0_free_6A7C, 0x80116A7C)
PC_R4_OVL(st00, St00_idle_shootable_object_mode, 0x80114168)
