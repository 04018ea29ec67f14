/*
 * Runs the lidded box and the plain container as small state machines on class-0xE0 records, with
 * routines picked through tables in the overlay's block. Each update runs the record's own
 * routine, which reads the hit word, and then posts a sphere that takes the next hits. The
 * player's reach target starts a give: hold him, open one message, wait for window 0 to close, let
 * him go. A hit may turn the box, throw its lid or end it. A thrown lid is a second record that
 * points back to its box through link, drives the box's counter and puts it back together on
 * landing.
 */
#include "game/stage/objects/containers.h"

#include <cstring>

#include "console/gte/geom.h"
#include "game/actors/actors.h"
#include "game/core/core.h"

namespace {

AwardRecord& award(Ps1Address r) { return ps1_rec<AwardRecord>(r); }
PlayerRecord& player() { return ps1_rec<PlayerRecord>(kPlayerRecordAddr); }
u8 content_kind(const AwardRecord& a) { return a.spawn[1]; }
u8 content_value(const AwardRecord& a) { return a.spawn[2]; }

// The model matrix: identity with zero translation, then the turns.
GteMatrix& identity(AwardRecord& a) {
  GteMatrix& m = a.matrix;
  for (u32 i = 0; i < 3; ++i)
    for (u32 j = 0; j < 3; ++j) m.m[i][j] = i == j ? 4096 : 0;
  m.t[0] = m.t[1] = m.t[2] = 0;
  return m;
}
// The index wraps at 8, so a counter that runs on repeats the eight angles.
i16 wobble(const stg::Award& k, u32 n) { return ps1_load<i16>(k.wobble() + 2 * (n & 7)); }

// The box's sphere: raised by 45, the family's radius, hit word +0x48.
void post_sphere(Ps1Address r, i32 radius) {
  AwardRecord& a = award(r);
  // Y grows downwards, so the centre is raised by subtracting. The fourth halfword is the spawned
  // prerequisite, which the init has already moved out and zeroed.
  const i16 centre[4] = {a.pos[0], c_s16(a.pos[1] - 45), a.pos[2], a.prerequisite_spawn};
  std::memcpy(ps1_to_host(kLocalAwardCentre), centre, 8);
  func_800341BC(kLocalAwardCentre, radius, 0, 0x8000, a.id, r + offsetof(AwardRecord, hit), 0x4000000, 0, 0x80);
  // Cleared after the container's routine has read it; each hit is therefore seen by one update at
  // most.
  award(r).hit = 0;
}

bool window0_open() { return (ps1_r32(kTextStatusWord) & TextStatus::open_bit(0)) != 0; }

// The row message of a give: by the content kind, the message request, the
// item or the money message of `row`; the flag for item and money.
// MENDED: the console set the flag even when the row message did not open
// (text suppressed), though only that message's text hands the content over:
// the item or money was lost for good. The flag is set only when it opens.
void give_content(Ps1Address r, i32 row) {
  const AwardRecord& a = award(r);
  const u8 kind = content_kind(a), value = content_value(a);
  if (kind == kContentMessage) {
    // No flag is set for a message, so the container can be read again and again.
    func_80063BC8(r + offsetof(AwardRecord, pos), 2, 0, value);
    return;
  }
  // Opens no window, so the caller's release step finds window 0 closed and lets the player go
  // without a message. The lidded box shows this content at the end of a turn instead.
  if (kind == kContentOnHit) return;
  // Read before the start call, so that it describes the text state which that call meets.
  const bool opens = award_row_message_opens();
  if (kind >= kContentMoney)
    Moji_start_row_message(row, 1, award_amount(r), 0);
  else
    Moji_start_row_message(row, 0, value, 0);
  if (opens) func_8001DA8C(award_flag(r));
}

// Readiness without the burst exception: the prerequisite flag, the
// container's own flag and the empty value.
i32 ready_common(const AwardRecord& a, Ps1Address r) {
  const i32 pre = static_cast<i32>(a.link);
  if (pre != 0 && Sce_flag_test(static_cast<u32>(pre)) == 0) return 0;
  if (award_flag_set(r)) return 0;
  return content_value(a) != kContentEmpty ? 1 : 0;
}

// Both inits: the prerequisite moves to +0x44, the model and the matrix.
void init_common(Ps1Address r, bool move_prerequisite, i32 yaw_unit, Ps1Address reach) {
  AwardRecord& a = award(r);
  a.flags |= 6;
  if (move_prerequisite) {
    // Must be skipped for a lid: its link already holds the address of its box, which this would
    // overwrite.
    a.link = static_cast<u32>(static_cast<i32>(a.prerequisite_spawn));
    a.prerequisite_spawn = 0;
  }
  func_8002F9C4(r, r + kRecSubtype);
  AwardRecord& b = award(r);
  // A full turn is 4096. The lidded box counts yaw in 64ths (unit 64), the plain one in quarters
  // (unit 1024): a yaw byte of 16 there equals 1 here.
  RotMatrixY(c_mul(c_s8(b.spawn[3]), yaw_unit), &identity(b));
  b.colour = 0x808080;
  b.unk_10 = static_cast<i32>(reach);
  b.mode = 1;
  b.hit = 0;
  b.hit_link = 0;
}

}  // namespace

u32 award_flag(Ps1Address record) {
  return static_cast<u32>(kContainerFlagBase + c_s8(ps1_r8(record + 0x0C)));
}
bool award_flag_set(Ps1Address record) { return Sce_flag_test(award_flag(record)) != 0; }
i32 award_amount(Ps1Address record) {
  // Kind 0x81 with value 0x2C gives 0x012C, an amount of 300; the top bit of the kind marks money
  // and is masked off.
  return static_cast<i32>((ps1_r8(record + 0x0D) & 0x7Fu) << 8 | ps1_r8(record + 0x0E));
}
bool award_row_message_opens() {
  return (ps1_r32(kTextStatusWord) & TextStatus::kSuppressed) == 0 && ps1_r32(kNoTextWord) == 0;
}
bool award_request_posts() { return game_block().state == kStatePlay; }

i32 award_hold_player() {
  // Nothing is changed on a refusal, so callers stay in their step and ask again at the next
  // update.
  if (func_80042238(kPlayerRecordAddr) != 1) return 0;
  PlayerRecord& p = player();
  p.scripted_clip = kAwardHeldClip;
  ps1_w16(kPlayerRecordAddr + 0x08, 3);  // mode 3, action 0: the scripted pose
  ps1_w32(kPlayerRecordAddr + 0x0C, 0);
  return 1;
}

void award_let_go() {
  func_80042314(kPlayerRecordAddr);
  PlayerRecord& p = player();
  p.flags |= 2;
  // While this still names the container, its wait routine would start the give again.
  p.reach_target = 0;
}

i32 award_release_player() {
  if (window0_open()) return 0;
  award_let_go();
  return 1;
}

namespace stg {

i32 Stg_award_a_run(Ps1Address r, const Award& k) {
  return call({k.a_modes(), 1}, award(r).mode, r, "lidded box mode table");
}

i32 Stg_award_a_init(Ps1Address r, const Award& k) {
  // Subtype 0 is the closed box, the one form whose prerequisite still lies in the spawn field.
  init_common(r, award(r).subtype == 0, 64, k.a_reach());
  return 0;
}

i32 Stg_award_a_update(Ps1Address r, const Award& k) {
  call({k.a_subtypes(), 1}, award(r).subtype, r, "lidded box subtype table");
  // The subtype is read again because the routine may have changed it. A lid must leave here: it
  // keeps its height in the hit word, which post_sphere would zero.
  if (award(r).subtype == 2) return 0;
  func_80051B68(r, 7, 0, 0);
  post_sphere(r, 40);
  return 0;
}

i32 Stg_award_a_end(Ps1Address r) {
  // The effect is taken first; with a full pool the container stays as it is, and it is freed only
  // once its effect exists.
  const Ps1Address fx = func_80031618();
  if (fx == 0) return 0;  // tried again next frame
  auto& e = ps1_rec<EffectSlot>(fx);
  e.flags = 5;
  e.kind = 0x80;
  e.subtype = kAwardEndEffect;
  std::memcpy(ps1_to_host(fx + 0x38), ps1_to_host(r + 0x38), 8);
  e.pos_b[1] = c_s16(award(r).pos[1] - 40);
  Pool_defer_classE0_free(r);
  return 0;
}

i32 Stg_award_a_state_run(Ps1Address r, const Award& k) {
  return call({k.a_states(), 1}, award(r).state, r, "lidded box state table");
}

i32 Stg_award_a_wait(Ps1Address r) {
  AwardRecord& a = award(r);
  // The order decides between events of one frame: examining wins over a hit, and a hit with bit
  // 29 set turns the box or throws its lid even if bit 31 is set too.
  if (player().reach_target == r) {
    a.state = 1;
    a.step = 0;
  } else if (static_cast<u32>(a.hit) & 0x20000000u) {
    if (Stg_award_a_ready(r)) {
      // The step is not reset here; the turn and the give both leave it at 0 when they end.
      award(r).state = 2;
    } else {
      Stg_award_a_part_spawn(r);
      func_8001A050(kSoundAwardLid, r + offsetof(AwardRecord, pos));
    }
  } else if (a.hit < 0) {
    a.mode = c_u8(a.mode + 1);
    a.state = 0;
  }
  return 0;
}

i32 Stg_award_a_give(Ps1Address r) {
  AwardRecord& a = award(r);
  switch (a.step) {
    case 0:
      if (award_hold_player()) award(r).step = 1;
      break;
    case 1:
      // The burst content counts as not ready, so examining such a box gives the same message as
      // an empty one.
      if (!Stg_award_a_ready(r))
        Moji_start_row_message(0, 2, 0, 0);
      else
        give_content(r, 0);
      award(r).step = 2;
      break;
    case 2:
      if (award_release_player()) {
        award(r).state = 0;
        award(r).step = 0;
      }
      break;
    default:
      break;
  }
  return 0;
}

i32 Stg_award_a_turn(Ps1Address r, const Award& k) {
  AwardRecord& a = award(r);
  switch (a.step) {
    case 0:
      if (content_kind(a) != kContentOnHit) func_8001A050(kSoundAwardTurn, r + offsetof(AwardRecord, pos));
      // The target lies 16 notches of 64 ahead, a quarter turn. From notch 56 it is (56 + 16) & 63
      // = 8, reached through 63 and 0.
      a.spawn[3] = c_u8((a.sub_step + 16) & 63);
      [[fallthrough]];
    case 1:
      a.step = 2;
      [[fallthrough]];
    case 2:
      if (a.sub_step != a.spawn[3]) {
        GteMatrix& m = identity(a);
        // The pose is built before the counter moves: a turn from 0 draws notches 0 to 15 and
        // stops with the counter at 16.
        RotMatrixZ(c_sra(wobble(k, a.sub_step), 2), &m);
        RotMatrixY(c_mul(a.sub_step, 64), &m);
        a.sub_step = c_u8((a.sub_step + 1) & 63);
      } else {
        a.step = 3;  // the matrix keeps the last notch
      }
      break;
    case 3:
      if (content_kind(a) == kContentOnHit && content_value(a) != kContentEmpty)
        func_80063BC8(r + offsetof(AwardRecord, pos), 2, 0, content_value(a));
      award(r).step = 4;
      break;
    case 4:
      if (!window0_open()) {
        a.hit = 0;
        a.state = 0;
        a.step = 0;
      }
      break;
    default:
      break;
  }
  return 0;
}

i32 Stg_award_a_part_spawn(Ps1Address r) {
  // Taken before the box is touched, so a full pool leaves nothing half done.
  const Ps1Address lid = Pool_take_classE0_object();
  if (lid == 0) return 0;  // no lid: the box keeps its form
  {
    AwardRecord& l = award(lid);
    const AwardRecord& box = award(r);
    l.flags = box.flags;
    l.kind = box.kind;
    l.subtype = 2;
    std::memcpy(ps1_to_host(lid + 0x38), ps1_to_host(r + 0x38), 8);
    l.pos[1] = c_s16(box.pos[1] - 80);
    l.state = 0;
    l.sub_step = 0;
    l.link = r;
  }
  func_8002F9C4(lid, lid + kRecSubtype);
  // The subtype is stored before the call that follows, which is handed its address; the lid above
  // is treated the same way.
  award(r).subtype = 1;
  func_8002F9C4(r, r + kRecSubtype);
  AwardRecord& box = award(r);
  RotMatrixY(c_mul(c_s8(box.spawn[3]), 64), &identity(box));
  box.state = 0;
  return 1;
}

i32 Stg_award_a_part_move(Ps1Address r, const Award& k) {
  AwardRecord& l = award(r);
  const Ps1Address box = l.link;
  switch (l.state) {
    case 0:
      l.hit = c_sll(l.pos[1], 16);
      // 32.0 upwards, less 4.0 a step: the lid climbs 32 + 28 + ... + 4 = 144 in eight steps, is
      // level with its start at the 17th and lands on the 18th.
      l.hit_link = 0x200000;
      l.state = 1;
      [[fallthrough]];
    case 1:
      // Done once a flight, since the state moves on in the same call.
      if ((ps1_r32(box + 0x0C) & 0xFFFF00u) == kAwardBurstContent) Stg_award_a_burst_spawn(box);
      award(r).state = 2;
      [[fallthrough]];
    case 2: {
      AwardRecord& lid = award(r);
      lid.hit = c_sub(lid.hit, lid.hit_link);
      lid.pos[1] = c_s16(c_sra(lid.hit, 16));
      lid.hit_link = c_sub(lid.hit_link, 0x40000);
      AwardRecord& b = award(box);
      if (c_sub(b.pos[1], 80) >= lid.pos[1]) {
        GteMatrix& m = identity(lid);
        RotMatrixZ(wobble(k, b.sub_step), &m);
        RotMatrixY(c_mul(c_s8(lid.spawn[3]), 64), &m);
        // The box's counter, not the lid's: it picks the wobble here and becomes the box's yaw on
        // landing.
        b.sub_step = c_u8(b.sub_step + 1);
        break;
      }
      // Landed: the box takes its lid back.
      b.subtype = 0;
      // The mode the init leaves behind. Running the init again would copy the zeroed spawn field
      // over link and lose the prerequisite.
      b.mode = 1;
      b.state = 0;
      b.hit = 0;
      b.hit_link = 0;
      func_8002F9C4(box, box + kRecSubtype);
      AwardRecord& bb = award(box);
      GteMatrix& m = identity(bb);
      RotMatrixX(0, &m);
      RotMatrixY(c_mul(bb.sub_step, 64), &m);
      RotMatrixZ(0, &m);
      Pool_defer_classE0_free(r);
      break;
    }
    default:
      break;
  }
  return 0;
}

i32 Stg_award_a_part_pose(Ps1Address r, const Award& k) {
  AwardRecord& a = award(r);
  // Poses from the record's counter without advancing it; for an open box the flying lid does that
  // in Stg_award_a_part_move.
  GteMatrix& m = identity(a);
  RotMatrixZ(c_sra(wobble(k, a.sub_step), 2), &m);
  RotMatrixY(c_mul(a.sub_step, 64), &m);
  return 0;
}

i32 Stg_award_a_ready(Ps1Address r) {
  // The mask drops the id and yaw bytes: 0x08100105 becomes 0x100100. Never being ready sends a
  // hit box to the lid throw instead of the turn.
  if ((ps1_r32(r + 0x0C) & 0xFFFF00u) == kAwardBurstContent) return 0;
  return ready_common(award(r), r);
}

i32 Stg_award_a_burst_spawn(Ps1Address r) {
  constexpr i16 kYaws[3] = {0, 1536, 3072};
  for (const i16 yaw : kYaws) {
    const Ps1Address c = Pool_take_class20_actor();
    if (c == 0) continue;  // a full pool skips that one
    ActorRecord& a = ps1_rec<ActorRecord>(c);
    a.flags = 1;
    a.kind = 0x10;
    a.slot = 1;
    a.angle[1] = yaw;
    std::memcpy(ps1_to_host(c + 0x14), ps1_to_host(r + 0x38), 8);
    // The 16.16 position is seeded from the copied one so that the two agree from the start.
    for (u32 i = 0; i < 3; ++i) a.pos_fx[i] = c_sll(a.pos[i], 16);
  }
  return 0;
}

i32 Stg_award_b_update(Ps1Address r, const Award& k) {
  func_80051B68(r, 7, 0, 0);
  // Must come before post_sphere, which clears the hit word this routine reads.
  call({k.b_modes(), 1}, award(r).mode, r, "plain container mode table");
  post_sphere(r, 50);
  return 0;
}

i32 Stg_award_b_init(Ps1Address r, const Award& k) {
  init_common(r, true, 1024, k.b_reach());
  return 0;
}

i32 Stg_award_b_wait(Ps1Address r) {
  AwardRecord& a = award(r);
  if (player().reach_target == r) a.mode = 2;
  if (a.hit < 0) a.mode = 3;  // the end wins over examining
  return 0;
}

i32 Stg_award_b_give(Ps1Address r) {
  // The same three steps as the lidded box's give, but counted in state, because waiting and
  // giving are modes here. The state is back at 0 before the wait mode returns.
  AwardRecord& a = award(r);
  switch (a.state) {
    case 0:
      if (award_hold_player()) award(r).state = 1;
      break;
    case 1:
      if (!ready_common(a, r))
        Moji_start_row_message(1, 2, 0, 0);
      else
        give_content(r, 1);
      award(r).state = 2;
      break;
    case 2:
      if (award_release_player()) {
        award(r).mode = 1;
        award(r).state = 0;
      }
      break;
    default:
      break;
  }
  return 0;
}

i32 Stg_award_b_ready(Ps1Address r) { return ready_common(award(r), r); }

}  // namespace stg
