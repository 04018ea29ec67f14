/*
 * Steps turning props and exit objects, and fills stage-change requests. A prop's update calls the
 * step routine for its subtype, which changes the angle or offset, and then builds the matrix from
 * the result. An exit runs as a state machine that holds the player's input, waits for text and
 * fade, frees him, and then either re-arms or fills the shared request. Per-exit data comes from
 * parallel tables read with one index.
 */
#include "game/stage/objects/lake_props.h"

#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/stage/framework/binding.h"

namespace stg {
namespace {

constexpr Ps1Address kPlayer = kPlayerRecordAddr;

i16 h(Ps1Address a) { return ps1_load<i16>(a); }
void sh(Ps1Address a, i32 v) { ps1_store<i16>(a, c_s16(v)); }
u8 b(Ps1Address a) { return ps1_r8(a); }
void sb(Ps1Address a, i32 v) { ps1_w8(a, c_u8(v)); }

// A full turn is 4096, so 17 a call takes about 241 calls to go round.
void turn(Ps1Address r) { sh(r + TurnZ::kAngle, c_add(h(r + TurnZ::kAngle), TurnZ::kTurnStep)); }
// One frame of a diagonal move; the ends are equality tests of one coordinate.
void slide(Ps1Address r, i32 dx, i32 dy) {
  sh(r + TurnZ::kOffsetX, c_add(h(r + TurnZ::kOffsetX), dx));
  sh(r + TurnZ::kOffsetY, c_add(h(r + TurnZ::kOffsetY), dy));
}
i32 x_of(Ps1Address r) { return h(r + TurnZ::kOffsetX); }
i32 y_of(Ps1Address r) { return h(r + TurnZ::kOffsetY); }

}  // namespace

// Mode 0 binds the model and goes straight on to the step in the same frame. The step precedes the
// matrix, so a new angle shows at once.
i32 Stg_turn_z_variant_update(Ps1Address r, const TurnZProps& k) {
  if (b(r + kRecMode) == 0) {
    sb(r, b(r) | 4);
    func_8002F9C4(r, r + kRecSubtype);
    sb(r + kRecMode, b(r + kRecMode) + 1);
    sh(r + 0x10, 0);
    ps1_w32(r + TurnZ::kColour, 0x808080);
  }
  call({k.steps, 1}, b(r + kRecSubtype), r, "turning prop step table");
  GteMatrix m{};
  // 4096 is 1.0 in the matrix's fixed-point format, so this is the identity.
  m.m[0][0] = m.m[1][1] = m.m[2][2] = 4096;
  GteMatrix z{};
  z.m[0][0] = z.m[1][1] = z.m[2][2] = 4096;
  RotMatrixZ(h(r + TurnZ::kAngle), &z);
  MulMatrix(&m, &z);
  std::memcpy(ps1_to_host(r + 0x18), &m, sizeof m);
  return 0;
}

i32 Stg_turn_z_step(Ps1Address r) {
  turn(r);
  return 0;
}

i32 Stg_turn_z_unless_mode_0(Ps1Address r) {
  // The byte tested is the state, not the mode: the slides count it up and the returns set it to
  // 0.
  if (b(r + kRecState) != 0) turn(r);
  return 0;
}

i32 Stg_turn_z_offset_slide_xminus_down(Ps1Address r) {
  // From offset 0, 0 this takes 100 frames and ends at -200, 100. The xplus_up return undoes
  // exactly that, so its test for 0 is met.
  slide(r, -2, 1);
  if (y_of(r) == TurnZ::kSlideEnd) sb(r + kRecState, b(r + kRecState) + 1);
  return 0;
}

i32 Stg_turn_z_offset_slide_xplus_up(Ps1Address r) {
  slide(r, 2, -1);
  if (y_of(r) == -TurnZ::kSlideEnd) sb(r + kRecState, b(r + kRecState) + 1);
  return 0;
}

i32 Stg_turn_z_offset_return_xminus_down(Ps1Address r) {
  slide(r, -2, 1);
  if (y_of(r) == 0) sb(r + kRecState, 0);
  return 0;
}

i32 Stg_turn_z_offset_return_xplus_up(Ps1Address r) {
  slide(r, 2, -1);
  if (x_of(r) == 0) sb(r + kRecState, 0);
  return 0;
}

void Stg_request_entry_in_current_stage(i32 area) {
  StageChangeRequest& q = stage_change_request();
  q.mode = 0xFF;
  q.place_flag = 0;
  q.target_stage = c_u8(game_block().stage);
  q.target_area = c_u8(area);
  q.fade_in = 0xFF;
  q.fade_out = 0xFF;
}

i32 Stg_variant_dispatch(Ps1Address r, const LakeExits& k) {
  return game_table_fn<i32(Ps1Address, Ps1Address)>(k.variants, b(r + kRecSubtype), "subtype routine table")(
      r, r + LakeExit::kWork);
}

namespace {
u32 exit_entry(Ps1Address table, Ps1Address r) {
  // The index byte is signed; index 3 reads the word 12 bytes into the table.
  return ps1_r32(c_add(table, c_mul(4, static_cast<i8>(b(r + LakeExit::kIndex)))));
}
bool defined(u32 v) { return v != LakeExit::kNone; }
}  // namespace

// Input is held from state 0 to state 4, and each outcome of the condition passes through state 4,
// so the player is freed either way.
i32 Stg_step_stage_exit_when_bound(Ps1Address r, const LakeExits& k) {
  PlayerRecord& p = ps1_rec<PlayerRecord>(kPlayer);
  const u32 message = exit_entry(k.messages, r), condition = exit_entry(k.conditions, r);
  switch (b(r + kRecState)) {
    case 0:
      if (p.reach_target != r) break;
      p.control_flags |= PlayerControl::kNoInput;
      p.reach_target = 0;
      sb(r + kRecState, 1);
      break;
    case 1:
      if (defined(message)) func_80053A08(0, static_cast<i32>(message));
      sb(r + kRecState, 2);
      break;
    case 2:
      if (defined(message) && (ps1_r32(kTextStatusWord) & TextStatus::open_bit(0))) break;
      if (!defined(condition)) {
        sb(r + kRecState, 4);
      } else if (Sce_flag_test(condition)) {
        Fade_start_task(LakeExit::kFadeOut);
        sb(r + kRecState, 3);
      } else {
        // Clearing this makes state 5 take its re-arm branch instead of leaving.
        sb(r + LakeExit::kArmed, 0);
        sb(r + kRecState, 4);
      }
      break;
    case 3:
      if (fade_work().level == 0) sb(r + kRecState, 4);
      break;
    case 4:
      p.control_flags &= c_u8(~PlayerControl::kNoInput);
      sb(r + kRecState, 5);
      break;
    case 5: {
      const u32 flag = exit_entry(k.flags, r);
      // The condition is tested again here, so a use that failed it does not set the flag.
      if (defined(flag) && (!defined(condition) || Sce_flag_test(condition))) func_8001DA8C(flag);
      // Any value but 1 ends this use without leaving and arms the exit for the next.
      if (b(r + LakeExit::kArmed) != 1) {
        sb(r + LakeExit::kArmed, 1);
        sb(r + kRecState, 0);
        break;
      }
      const u32 dest = exit_entry(k.destinations, r);
      // Without a destination the request is left untouched, but the record is still wound up
      // below.
      if (defined(dest)) {
        const ExitDestination& d = ps1_rec<ExitDestination>(dest);
        StageChangeRequest& q = stage_change_request();
        q.mode = d.mode;
        q.target_stage = d.stage;
        q.target_area = d.area;
        q.x = d.x;
        q.y = d.y;
        q.z = d.z;
        q.heading = d.heading;
        q.place_flag = 0;
        q.fade_in = static_cast<i8>(b(r + LakeExit::kIndex)) == LakeExit::kNoFadeInIndex ? 0xFF : 2;
        q.fade_out = 0xFF;
      }
      Contact_clear_carry_links(r);
      func_800318D8(r);
      break;
    }
    default:
      break;
  }
  return 0;
}

}  // namespace stg
