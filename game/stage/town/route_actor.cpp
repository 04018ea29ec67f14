/*
 * Runs a scripted vehicle-like actor and the talk objects that answer to the player's yaw, both
 * through mode tables in the overlay's RouteBlock. While driving, Stg_route_actor_step refreshes
 * the link bits, calls the current route state, then handles messages and the player's pick. A leg
 * goes from aiming to walking to turning to a point event, which either moves off or holds the
 * actor; index, distance and last_distance tie these states together. Yaws are 4096 to a turn, and
 * the turn arithmetic relies on values from 0 to 4095. Selection arrives through the player's
 * reach_target, which the handler that accepts it normally has to clear.
 */
#include "game/stage/town/route_actor.h"

#include <cstdlib>
#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"

namespace stg {

namespace {

constexpr Ps1Address P = kPlayerRecordAddr;
constexpr u8 kLive = 0x01, kDrawn = 0x02, kHeld = 0x40, kStruck = 0x80;
constexpr u8 kLinkedKind = 0x33;
constexpr u32 kColour = 0x808080;
constexpr i16 kCruise = 320, kFinalSpeed = 1024;
constexpr i32 kTurnRate = 20, kCurveRate = 10, kCurveDone = 604;
constexpr u8 kEndIndex = 13, kPauseFrames = 60;
constexpr i32 kSoundCurve = 379, kSoundMoveOff = 380, kSoundStop = 381, kSoundFinal = 382, kSoundHit = 383,
              kSoundEnd = 384;
constexpr i32 kMsgSelected = 19, kMsgLowLife = 21, kMsgIndex2a = 23, kMsgIndex2b = 22, kMsgIndex12 = 24;
constexpr u32 kVoiceIndex2 = 0x140006, kVoiceIndex10 = 0x140009;
constexpr i32 kSupportQuestion = 210, kQuestionStage = 0x1B;

ObjectRecord& obj(Ps1Address r) { return ps1_rec<ObjectRecord>(r); }
RouteActorFields& work(Ps1Address r) { return route_fields(r); }
PlayerRecord& player() { return ps1_rec<PlayerRecord>(P); }
bool window0_open() { return (ps1_r32(kTextStatusWord) & TextStatus::open_bit(0)) != 0; }
void sound(Ps1Address r, i32 id) { func_8001A050(id, r + 0x14); }
i16 speed(Ps1Address r) { return obj(r).vel[0]; }
void set_speed(Ps1Address r, i32 v) { obj(r).vel[0] = c_s16(v); }
i16 accel(Ps1Address r) { return obj(r).accel[0]; }
// The mask keeps bearings in 0 to 4095, which the shortest-way folding in the walk and turn states
// depends on.
i32 bearing_to(Ps1Address r, Ps1Address point) { return Bearing_between_svec(r + 0x14, point) & 0xFFF; }
void forward(Ps1Address r) { func_8002FEA4(r, speed(r), 0, 0); }

void save_previous(Ps1Address r) {
  ObjectRecord& o = obj(r);
  std::memcpy(o.prev_pos, o.pos, 8);
  std::memcpy(o.prev_pos_fx, o.pos_fx, 16);
  std::memcpy(o.prev_angle, o.angle, 8);
}
// Rotation Y, X, Z scaled to one eighth, and the draw position.
void draw_matrix(Ps1Address r) {
  GteMatrix& m = ps1_rec<GteMatrix>(r + 0x8C);
  RotMatrixYXZ(&ps1_rec<GteVectorShort>(r + 0x54), &m);
  // ScaleMatrix takes 4096 as 1.0, so 512 is the one eighth.
  const GteVectorLong s{512, 512, 512, 0};
  ScaleMatrix(&m, &s);
  std::memcpy(&ps1_rec<u8>(r + 0xAC), &ps1_rec<u8>(r + 0x14), 8);
}
void contact_and_shadow(Ps1Address r, i32 value) {
  if (obj(r).flags & kLive) func_80051B68(r, 1, -1, value);
  if (obj(r).flags & kDrawn) func_8002C8CC(r, 0x104, 512, 1);
}
void clear(Ps1Address at, u32 n) {
  for (u32 i = 0; i < n; ++i) ps1_w8(at + i, 0);
}
// The set-up both forms share: speeds and motion words cleared, the model
// bound, the shared probe and ReachBox, the colour word.
void common_init(Ps1Address r, const RouteBlock& k) {
  clear(r + 0x44, 8);
  clear(r + 0x64, 4);
  clear(r + 0x70, 8);
  func_8002F9C4(r, 0);
  obj(r).collision_vec = k.probe();
  obj(r).unk_10 = static_cast<i32>(k.reach());
  ps1_w32(r + 0xB4, kColour);
}
bool selected(Ps1Address r) { return player().reach_target == r; }

}  // namespace

// The previous position is saved before the mode handler can move the record, and the matrix is
// built after it, so drawing uses this frame's position and yaw.
i32 Stg_route_actor_run(Ps1Address r, const RouteBlock& k) {
  save_previous(r);
  call(Table{k.modes, 1}, obj(r).mode, r, "route actor mode table");
  draw_matrix(r);
  contact_and_shadow(r, 0x01000008);
  return 0;
}

i32 Stg_route_actor_init(Ps1Address r, const RouteBlock& k) {
  ObjectRecord& o = obj(r);
  std::memcpy(&ps1_rec<u8>(r + 0xAC), &ps1_rec<u8>(r + 0x14), 8);
  o.angle[0] = o.angle[1] = o.angle[2] = 0;
  o.accel[0] = 2;
  common_init(r, k);
  RouteActorFields& w = work(r);
  // Stg_route_aim_point reads point index - 1, so index must never be below 1; the first leg runs
  // from point 0 to point 1.
  w.index = 1;
  w.max_speed = kCruise;
  draw_matrix(r);
  ps1_store<i16>(r + 0x6E, 1024);
  o.mode = kRouteDrive;
  o.state = kRouteAim;
  w.links = 0x0F;
  w.stop_sound = w.low_life_said = w.struck_said = 0;
  w.comment = 0;
  // Takes the first step in the same frame. A nonzero spawn[0] makes Stg_route_actor_step return
  // at once, so such an actor stays where it was placed.
  if (o.spawn[0] == 0) Stg_route_actor_step(r, k);
  return 0;
}

// Bits are only cleared here and set together by the init, so a link once found gone stays gone
// even if its slot is filled again. With all four present and link 1 lost, links goes from 0x0F to
// 0x0D.
i32 Stg_route_actor_check_links(Ps1Address r) {
  RouteActorFields& w = work(r);
  for (u32 i = 0; i < 4; ++i) {
    const Ps1Address l = w.link[i];
    // MENDED: a free clears only the flags byte, so a freed linked record
    // keeps its kind; counting it as still there held the actor for ever.
    const bool there = l != 0 && ps1_r8(l + 2) == kLinkedKind && (ps1_r8(l) & kLive) != 0;
    if (!there) w.links = c_u8(w.links & ~(1u << i));
  }
  return 0;
}

i32 Stg_route_actor_step(Ps1Address r, const RouteBlock& k) {
  ObjectRecord& o = obj(r);
  if (o.spawn[0] != 0) return 0;
  // Must precede the state call, so that a point event sees a link lost since the last frame and
  // does not hold the actor one frame longer.
  Stg_route_actor_check_links(r);
  call(Table{k.states(), 1}, o.state, r, "route actor state table");
  RouteActorFields& w = work(r);
  PlayerRecord& p = player();
  if (w.low_life_said == 0 && p.life < p.max_life / 2 && !window0_open()) {
    func_80053A08(0, kMsgLowLife);
    w.low_life_said = 1;
  }
  const bool struck = (ps1_r8(P + 0x71) & kStruck) != 0;
  if (w.struck_said != 0 && !struck) w.struck_said = 0;
  // struck_said makes this fire once per strike, not on each frame the bit is up. If window 0 is
  // open the latch stays clear, so the comment is still given when the window closes during the
  // same strike. Successive strikes use entries 0, 1, 2 and then 2 again.
  if (w.struck_said == 0 && struck && !window0_open()) {
    func_80053A08(0, ps1_r8(k.comments() + w.comment));
    w.struck_said = 1;
    if (w.comment != 2) w.comment = c_u8(w.comment + 1);
  }
  // Comes after the state call, so a pick overrides any mode or state the route has just chosen.
  // The selection is dropped even when an open window turns the pick down.
  if (selected(r)) {
    p.reach_target = 0;
    if (window0_open()) return 0;
    p.control_flags |= kHeld;
    func_80042238(P);  // asked once; the answer is not waited for
    func_80053A08(0, kMsgSelected);
    o.mode = kRouteStageChange;
    o.state = 0;
  }
  return 0;
}

i32 Stg_route_aim_point(Ps1Address r, const RouteBlock& k) {
  RouteActorFields& w = work(r);
  obj(r).angle[1] = c_s16(bearing_to(r, k.point(w.index)));
  obj(r).state = kRouteWalk;
  // The leg is measured from the previous point, wherever the actor stands.
  w.distance = w.last_distance = func_800302E4(k.point(c_u8(w.index - 1)), k.point(w.index));
  return 0;
}

i32 Stg_route_walk_to_point(Ps1Address r, const RouteBlock& k) {
  RouteActorFields& w = work(r);
  // From rest with the init's acceleration of 2, the speed reaches 320 after 160 frames and then
  // holds.
  if (speed(r) != w.max_speed) set_speed(r, c_add(speed(r), accel(r)));
  forward(r);
  Stg_route_actor_hit_on_contact(r);
  w.last_distance = w.distance;
  w.distance = func_800302E4(r + 0x14, k.point(w.index));
  // Arrival is detected by the distance growing again, not by a radius: readings of 500, 300, 350
  // mean that the point was passed on the third. Equal readings count as still approaching.
  if (w.last_distance >= w.distance) return 0;
  w.index = c_u8(w.index + 1);
  // index already names the next point here, so passing point 12 ends the route. Point 13 serves
  // as the goal of the backward curve, not of a walk. The acceleration of 512 is used as the
  // braking step in the last event.
  if (w.index == kEndIndex) {
    obj(r).state = kRouteEvent;
    obj(r).accel[0] = 512;
    sound(r, kSoundEnd);
    return 0;
  }
  obj(r).state = kRouteTurn;
  w.target_yaw = c_s16(bearing_to(r, k.point(w.index)));
  // Folds the difference to the short way round: yaw 100 and target 4000 differ by 3900, which
  // becomes a turn of 196.
  i32 d = std::abs(obj(r).angle[1] - w.target_yaw);
  if (d >= 2048) d = 4096 - d;
  w.turn = c_s16(d);
  w.half_turn = c_s16(d >> 1);
  return 0;
}

i32 Stg_route_turn_advance(Ps1Address r, const RouteBlock& k) {
  ObjectRecord& o = obj(r);
  RouteActorFields& w = work(r);
  // For yaw 100 and target 4000, diff is 3900 and dir starts at 1; folding leaves 196 and flips
  // dir to -1, so the yaw falls by 20 a frame and wraps below 0 through the mask.
  const i32 diff = w.target_yaw - o.angle[1];
  i32 left = std::abs(diff);
  i32 dir = diff > 0 ? 1 : -1;
  if (left > 2047) {  // the short way runs through 0
    left = 4096 - left;
    dir = -dir;
  }
  if (left <= kTurnRate) {
    // The turn's end runs the point's event, then the frame's move goes on.
    o.angle[1] = w.target_yaw;
    o.state = kRouteEvent;
    Stg_route_point_event(r, k);
  } else {
    o.angle[1] = c_s16((o.angle[1] + dir * kTurnRate) & 0xFFF);
  }
  // Every turn of a unit or more slows the actor; only a straight one speeds it.
  set_speed(r, w.turn > w.half_turn ? c_sub(speed(r), accel(r)) : c_add(speed(r), accel(r)));
  forward(r);
  Stg_route_actor_hit_on_contact(r);
  // The move has changed where the actor stands, so the bearing is taken anew for the next frame;
  // turn and half_turn keep the values from the start of the turn.
  w.target_yaw = c_s16(bearing_to(r, k.point(w.index)));
  return 0;
}

// Runs once from the end of a turn and again on later frames while the state stays kRouteEvent, so
// each wait is a plain break that leaves step as it is. step has to be 0 again before the next
// scripted point, which move_off sees to.
i32 Stg_route_point_event(Ps1Address r, const RouteBlock& k) {
  ObjectRecord& o = obj(r);
  RouteActorFields& w = work(r);
  const auto move_off = [&] {
    Stg_route_aim_point(r, k);
    o.step = 0;
  };
  switch (w.index) {
    case 2:
      switch (o.step) {
        case 0:
          if (window0_open()) break;
          func_80053A08(0, kMsgIndex2a);
          set_speed(r, 0);
          o.step = 1;
          break;
        case 1:
          // Holds until link 0 is gone as well as the message closed, so closing the window alone
          // does not release the actor.
          if ((w.links & 1) != 0 || window0_open()) break;
          o.step = 2;
          Cd_enqueue_7_id(kVoiceIndex2);
          break;
        case 2:
          func_80053A08(0, kMsgIndex2b);
          o.step = 3;
          break;
        case 3:
          if (window0_open()) break;
          sound(r, kSoundMoveOff);
          set_speed(r, 0);
          move_off();
          break;
        default:
          break;
      }
      break;
    case 5:
    case 7:
    case 10: {
      const u32 link = w.index == 5 ? 1 : w.index == 7 ? 2 : 3;
      // A link already gone on arrival lets the actor pass without stopping, and without the
      // move-off sound, as its speed is not 0. Otherwise the stop repeats each frame while
      // stop_sound keeps its sound to one playing.
      if ((w.links & (1u << link)) != 0) {
        set_speed(r, 0);
        if (w.stop_sound == 0) {
          sound(r, kSoundStop);
          w.stop_sound = 1;
        }
        break;
      }
      w.stop_sound = 0;
      if (speed(r) == 0) sound(r, kSoundMoveOff);
      move_off();
      if (w.index == 10) Cd_enqueue_7_id(kVoiceIndex10);
      break;
    }
    case 12:
      switch (o.step) {
        case 0:
          if (w.stop_sound == 0) {
            sound(r, kSoundStop);
            w.stop_sound = 1;
          }
          if (window0_open()) break;
          func_80053A08(0, kMsgIndex12);
          w.distance = w.last_distance = func_800302E4(k.point(11), k.point(13));
          set_speed(r, 0);
          o.step = 1;
          break;
        case 1:
          if (window0_open()) break;
          o.state = kRouteCurve;
          sound(r, kSoundCurve);
          o.step = 2;
          break;
        case 2:
          // Reached only after Stg_route_curve_to_point has set the state back to kRouteEvent and
          // pause to 60, so the 60th call starts the final leg.
          w.pause = c_u8(w.pause - 1);
          if (w.pause != 0) break;
          // Walks without Stg_route_aim_point, which would replace the yaw the curve ended on and
          // measure the leg from point 11. The curve has already stored the distance from the
          // actor to point 12.
          o.state = kRouteWalk;
          o.accel[0] = 15;
          sound(r, kSoundFinal);
          o.step = 0;
          break;
        default:
          break;
      }
      break;
    case kEndIndex:
      // Brakes by the 512 set on arrival: a speed of 700 moves the actor at 700, then at 188, then
      // reaches -324 and falls through to the ending.
      if (speed(r) > 0) {
        forward(r);
        set_speed(r, c_sub(speed(r), accel(r)));
        break;
      }
      o.subtype = 1;
      set_speed(r, 0);
      o.mode = kRouteInit;
      o.state = 0;
      o.step = 0;
      game_block().parked_stage = 0x0C;
      game_block().parked_area = 0;
      break;
    default:
      o.state = kRouteAim;
      Stg_route_aim_point(r, k);
      break;
  }
  return 0;
}

// Drives backwards: the offset is applied along yaw + 2048 while the yaw itself comes down to 2048
// by 10 a frame. A step past it is clamped, so 2055 becomes 2045 and then 2048. The curve ends
// within 604 of point 13, and the distances are then reset for the walk back out to point 12.
i32 Stg_route_curve_to_point(Ps1Address r, const RouteBlock& k) {
  ObjectRecord& o = obj(r);
  RouteActorFields& w = work(r);
  if (speed(r) != kCruise) set_speed(r, c_add(speed(r), accel(r)));
  if (o.angle[1] != 2048) {
    o.angle[1] = c_s16(o.angle[1] - kCurveRate);
    if (o.angle[1] <= 2047) o.angle[1] = 2048;
  }
  Position_add_rotated_offset(r + 0x14, r + 0x1C, c_add(o.angle[1], 2048), speed(r), 0, 0);
  Stg_route_actor_hit_on_contact(r);
  w.distance = func_800302E4(r + 0x14, k.point(c_u8(w.index + 1)));
  if (w.distance > kCurveDone) return 0;
  w.distance = w.last_distance = func_800302E4(r + 0x14, k.point(w.index));
  o.state = kRouteEvent;
  w.pause = kPauseFrames;
  w.max_speed = kFinalSpeed;
  set_speed(r, 0);
  return 0;
}

// The walk, turn and curve states call this after moving, so the probe tests the new position. A
// zero mask means no contact and leaves everything untouched.
i32 Stg_route_actor_hit_on_contact(Ps1Address r) {
  const u32 hit = Contact_probe_actor(r);
  if (hit == 0) return 0;
  Stage_idx_damage_hit_mask(static_cast<i32>(hit), 0x8000);
  func_8001DA8C(48);
  func_8001DA8C(796);
  sound(r, kSoundHit);
  return 0;
}

i32 Stg_route_actor_request_stage_change(Ps1Address r) {
  // Holds the whole sequence, fade included, until the message opened by the pick has been closed.
  if (window0_open()) return 0;
  ObjectRecord& o = obj(r);
  StageChangeRequest& q = ps1_rec<StageChangeRequest>(kStageChangeRequestAddr);
  switch (o.state) {
    case 0:
      Fade_start_task(10);
      o.state = 1;
      break;
    case 1:
      q.x = -3232;
      q.y = -1;
      q.z = 1536;
      q.heading = 3072;
      q.mode = 1;
      q.place_flag = 0;
      q.target_stage = 3;
      q.target_area = 1;
      q.fade_in = 2;
      q.fade_out = 0xFF;
      game_block().parked_stage = 3;
      game_block().parked_area = 1;
      o.state = 2;
      break;
    case 2:
      // The request's mode works as a handshake: state 1 writes 1, this waits for 2 together with
      // a fade level of 0, and answers with 3, which also keeps the branch from running again.
      if (q.mode == 2 && ps1_rec<FadeWork>(kFadeWorkAddr).level == 0) {
        q.mode = 3;
        func_80042314(P);
      }
      break;
    default:
      break;
  }
  return 0;
}

// Accepts a player yaw from 384 below the object's yaw to 383 above it, about 34 degrees either
// way. The mask handles the wrap: player 100 against object 4000 gives 580, which is within 767.
bool facing_holds(i32 player_yaw, i32 yaw) { return ((((player_yaw & 0xFFF) + 384) - yaw) & 0xFFF) <= 767; }

i32 Stg_facing_actor_run(Ps1Address r, const RouteBlock& k) {
  save_previous(r);
  call(Table{k.facing_modes(), 1}, obj(r).mode, r, "facing object mode table");
  draw_matrix(r);
  contact_and_shadow(r, 0x20000008);
  return 0;
}

i32 Stg_facing_actor_init(Ps1Address r, const RouteBlock& k) {
  ObjectRecord& o = obj(r);
  o.flags |= 6;
  std::memcpy(&ps1_rec<u8>(r + 0xAC), &ps1_rec<u8>(r + 0x14), 8);
  o.angle[0] = o.angle[2] = 0;
  common_init(r, k);
  o.step = 0;
  o.mode = o.spawn[1] == 0 ? kFacingSupport : kFacingMessage;
  return 0;
}

// In every stage but kQuestionStage a facing pick raises result_request at once; there it is
// raised only after answer 0. The pick is consumed even when the player faces the wrong way.
// Answers other than 0 and 1 leave the object waiting in step 1.
i32 Stg_facing_check(Ps1Address r) {
  ObjectRecord& o = obj(r);
  PlayerRecord& p = player();
  const bool faces = facing_holds(p.angle[1], o.angle[1]);
  if (game_block().stage != kQuestionStage) {
    if (!selected(r)) return 0;
    p.reach_target = 0;
    if (faces) game_block().result_request = 1;
    return 0;
  }
  switch (o.step) {
    case 0:
      if (!selected(r)) break;
      p.reach_target = 0;
      if (faces && !window0_open()) {
        func_80063BC8(P, 0, 0, kSupportQuestion);
        o.step = 1;
      }
      break;
    case 1: {
      if (window0_open()) break;
      const u8 answer = ps1_r8(kTextStatusWord);
      if (answer == 0) {
        game_block().result_request = 1;
        o.step = 0;
      } else if (answer == 1) {
        o.step = 0;
      }
      break;
    }
    default:
      break;
  }
  return 0;
}

i32 Stg_facing_actor_select_request(Ps1Address r) {
  ObjectRecord& o = obj(r);
  switch (o.step) {
    case 0:
      o.step = 1;
      clear(r + 0x44, 8);
      [[fallthrough]];
    case 1:
      if (!selected(r)) break;
      // The player message request clears the selection when it is served.
      func_80063BC8(r + 0x14, 0, 0, c_s8(o.spawn[0]));
      o.step = 2;
      break;
    case 2:
      // Going back to step 1 only after the request byte clears keeps one pick from posting again
      // while its message is pending.
      if (ps1_r8(kPlayerMessageRequestAddr) == 0) o.step = 1;
      break;
    default:
      break;
  }
  return 0;
}

}  // namespace stg
