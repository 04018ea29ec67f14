// Stage overlay 0x08: uptown's score game, played as a scene: balls slide
// in one after another and are kicked at two targets circling an oval
// track, a bonus target crosses every ten seconds, the score is ranked in
// the score table with a name entry, and a pass pays and raises the level.
#include <cstring>

#include "game/stages/st08/uptown.h"

namespace st08 {

// The score game's minimum score and reward by level (overlay data).
struct ScoreLevelRow {
  /* 0x0 */ u32 reward;
  /* 0x4 */ u8 minimum;
  /* 0x5 */ u8 pad_5[3];
};
// level_row steps through the overlay table by 8 bytes a level, so the struct has to keep that
// size, with the minimum at byte 4, to line up with the data.
QOR_AT(ScoreLevelRow, minimum, 0x4);
QOR_SIZE(ScoreLevelRow, 8);

namespace {

constexpr Ps1Address kLevelRows = 0x80113208;
// Written once per attempt by settle_result: the rank, with 0 as the best place, or 0xFF for a
// score under the minimum. State 8 of the scene reads it back to choose its message.
constexpr Ps1Address kResultByte = 0x80118510;
constexpr Ps1Address kActorModes = 0x80113ACC;
constexpr Ps1Address kMoverStates = 0x80113AAC, kSliderStates = 0x80113AB4, kInwardStates = 0x80113AC4;
constexpr Ps1Address kBallModes = 0x801140C0;
// Set at the first pass on level 3; later passes on that level take the ordinary reward path.
constexpr u32 kFlagPassedTop = 788;
constexpr u8 kActorKind = 8, kBallKind = 0x21, kRingKind = 0x1F;

// SceneWork fields of the game.
constexpr u32 kState = 4, kSub = 5, kScore = 0x0A, kBonus = 0x0B, kTimer = 0x0C, kKicks = 0x10;
// The objects watch these two values of the scene state. The targets move and score just in the
// round, and at kStateGone the targets, balls and loose ring free themselves.
constexpr u8 kStateRound = 5, kStateGone = 11;

// Record fields.
constexpr u32 kBaseAngles = 0x348, kActorHit = 0x350, kBallHit = 0xBC;
// kWobble counts down the frames of shaking left after a hit, kPhase is the leg of the track (0 to
// 3), and kArc counts the steps taken round the current bend.
constexpr u32 kWobble = 0x0D, kArc = 0x0E, kPhase = 0x0F;
constexpr u32 kRingParent = 0x44;
// Targets test kHitScore, a ball waiting to be kicked tests kHitKick, and a ball in flight tests
// kHitBounce.
constexpr u32 kHitScore = 0x8000000, kHitKick = 0x20000000, kHitBounce = 0x4000000;

Ps1Address w8(u32 off) { return kSceneWorkAddr + off; }
u8 game_state() { return ps1_r8(w8(kState)); }
u32 timer() { return ps1_r32(w8(kTimer)); }
u8 score() { return ps1_r8(w8(kScore)); }
// The level is kept 12 bytes into row 0 of this game's best table, not in SceneWork, so it
// outlasts an attempt.
Ps1Address level_word() { return best_record_row(kBestTableScoreGame, 0) + 12; }
u32 level() { return ps1_r32(level_word()); }
ScoreLevelRow& level_row(u32 l) { return ps1_rec<ScoreLevelRow>(kLevelRows + 8 * l); }

ObjectHeader& head(Ps1Address r) { return ps1_rec<ObjectHeader>(r); }
i16 hget(Ps1Address a) { return ps1_load<i16>(a); }
void hset(Ps1Address a, i32 v) { ps1_store<i16>(a, c_s16(v)); }

// A position is held twice, as 16-bit units at 0x14 and as 16.16 fixed point at 0x1C. An x of 500
// is stored as 0x1F4 and as 0x1F40000, and both copies have to agree.
void place(Ps1Address r, i32 x, i32 y, i32 z) {
  const i32 at[3] = {x, y, z};
  for (u32 a = 0; a < 3; ++a) {
    hset(r + 0x14 + 2 * a, at[a]);
    ps1_store<i32>(r + 0x1C + 4 * a, c_sll(c_s16(at[a]), 16));
  }
}
// Call this after changing the 16-bit position directly; it rebuilds the fixed-point copy and
// drops any fraction held there.
void sync_fixed(Ps1Address r) {
  for (u32 a = 0; a < 3; ++a) ps1_store<i32>(r + 0x1C + 4 * a, c_sll(hget(r + 0x14 + 2 * a), 16));
}
// The offset picks the angle set: 0x54 for the angles in use, kBaseAngles for the resting ones
// that reset_angles copies back. A full turn is 4096.
void set_angles(Ps1Address r, u32 at, i32 x, i32 yaw, i32 z) {
  hset(r + at, x);
  hset(r + at + 2, yaw);
  hset(r + at + 4, z);
}
void clear_velocity(Ps1Address r) { std::memset(ps1_to_host(r + 0x44), 0, 6); }
void scale_actor(Ps1Address r, i32 s) {
  auto& a = ps1_rec<ActorRecord>(r);
  a.scale[0] = a.scale[1] = a.scale[2] = c_s16(s);
  a.colour = 0x4210;
}
void add_velocity(Ps1Address r) {
  for (u32 a = 0; a < 3; ++a) hset(r + 0x14 + 2 * a, c_add(hget(r + 0x14 + 2 * a), hget(r + 0x44 + 2 * a)));
  sync_fixed(r);
}

// A near entry at the record's position raised by `rise`.
void near_raised(Ps1Address r, i32 rise, i32 radius, Ps1Address hit, u32 value, u32 link) {
  // The point is built in one shared buffer, so its contents last just until the next call. Height
  // grows downwards, so raising the point means subtracting. The hit word is zeroed at the end,
  // and callers have to read it first.
  hset(kLocalUptownPoint, hget(r + 0x14));
  hset(kLocalUptownPoint + 2, c_sub(hget(r + 0x16), rise));
  hset(kLocalUptownPoint + 4, hget(r + 0x18));
  hset(kLocalUptownPoint + 6, 0);
  func_800341BC(kLocalUptownPoint, radius, 0, 0x8000, head(r).id, hit, value, link, 128);
  ps1_w32(hit, 0);
}

// A ground ring under `parent`.
void take_ring(Ps1Address parent) {
  // With the pool empty the target simply goes without a ring. The ring keeps the parent's address
  // and checks it at each step, so the parent needs no link back.
  const Ps1Address g = Pool_take_classE0_object();
  if (g == 0) return;
  head(g).flags = 1;
  head(g).kind = kRingKind;
  ps1_w32(g + kRingParent, parent);
}

// The wobble after a hit: the yaw swings each frame while the count runs.
void wobble(Ps1Address r) {
  // Callers run reset_angles first, so the swing is taken from the resting yaw and does not add
  // up. A hit sets 16; the first frame then adds and the next subtracts. The swing is 304 for
  // subtype 0 and 256 for subtype 1.
  const u8 n = ps1_r8(r + kWobble);
  if (n == 0) return;
  ps1_w8(r + kWobble, c_u8(n - 1));
  const i32 w = 256 + 48 * (head(r).subtype ^ 1);
  hset(r + 0x56, ((n - 1) & 1) ? c_add(hget(r + 0x56), w) : c_sub(hget(r + 0x56), w));
}
void reset_angles(Ps1Address r) { std::memmove(ps1_to_host(r + 0x54), ps1_to_host(r + kBaseAngles), 6); }

void add_score(i32 delta) { ps1_w8(w8(kScore), c_u8(score() + delta)); }

// One arc of the track: k steps of 128 from `from` around (cx, 768).
void arc(Ps1Address r, i32 from, i32 cx) {
  // Sixteen steps make a half turn of radius 40. From 8, the angle runs from 1152 to 3072, taking
  // z from 808 round to 728; from 24 it brings z back to 808. The resting yaw turns by 2048 over
  // the same steps.
  const u8 k = c_u8(ps1_r8(r + kArc) + 1);
  ps1_w8(r + kArc, k);
  const i32 a = c_mul(k + from, 128);
  hset(r + 0x14, c_add(c_div(c_mul(rcos(a), 40), 4096), cx));
  hset(r + 0x18, c_add(c_div(c_mul(rsin(a), 40), 4096), 768));
  hset(r + kBaseAngles + 2, c_sub(hget(r + kBaseAngles + 2), 128));
}

void track_step(Ps1Address r) {
  // Two straights at z 808 and 728 are joined by two bends. From x 256 a straight takes 52 steps
  // of 10 and ends at -264, past the limit; the bend then sets x from its own centre. A lap is 52
  // + 16 + 52 + 16 = 136 steps.
  switch (ps1_r8(r + kPhase)) {
    case 0:
      hset(r + 0x14, hget(r + 0x14) - 10);
      hset(r + 0x18, 808);
      if (hget(r + 0x14) < -256) ps1_w8(r + kPhase, 1), ps1_w8(r + kArc, 0);
      break;
    case 1:
      arc(r, 8, -256);
      if (ps1_r8(r + kArc) > 15) {
        ps1_w8(r + kPhase, 2);
        // The bend has taken the yaw from 1024 down to -1024, which is the same direction as 3072.
        // Writing it back in range stops the number from falling further with each lap.
        hset(r + kBaseAngles + 2, 3072);
        hset(r + 0x18, 728);
      }
      break;
    case 2:
      hset(r + 0x14, hget(r + 0x14) + 10);
      hset(r + 0x18, 728);
      if (hget(r + 0x14) > 256) ps1_w8(r + kPhase, 3), ps1_w8(r + kArc, 0);
      break;
    case 3:
      arc(r, 24, 256);
      if (ps1_r8(r + kArc) > 15) {
        ps1_w8(r + kPhase, 0);
        hset(r + kBaseAngles + 2, 1024);
        hset(r + 0x18, 808);
      }
      break;
    default: break;
  }
  sync_fixed(r);
}

void actor_tail(Ps1Address r, i32 rise) {
  // This clears the hit word, so the target steps have to test for a hit before they call it.
  near_raised(r, rise, 75, r + kActorHit, 0x4800000, 0);
  func_80032488(r);
  func_8002C8CC(r, 80, 512, 0);
}

// The kick: the successor ball, the bonus byte, the flight away from the player.
void kick(Ps1Address r, bool special) {
  func_8001A050(352, r + 0x14);
  const u32 kicks = ps1_r32(w8(kKicks)) + 1;
  ps1_w32(w8(kKicks), kicks);
  // Each fifth kick brings the special ball instead of a plain one: kick 5 calls it in, kicking it
  // is number 6, and a plain ball follows. A special kick never calls in another special, whatever
  // the count.
  if (!special && kicks % 5 == 0) {
    const Ps1Address s = Pool_take_class20_actor();
    if (s != 0) {
      head(s).flags = 1;
      head(s).kind = kActorKind;
      head(s).mode = 1;
    }
  } else {
    const Ps1Address b = func_80031518();
    if (b != 0) {
      head(b).flags = 1;
      head(b).kind = kBallKind;
    }
  }
  // The targets read this byte when they are struck, so it carries the special ball's extra point
  // from the kick to the hit. It holds until the next kick.
  ps1_w8(w8(kBonus), special ? 1 : 0);
  // The bearing follows the line between ball and player, so where the player stands aims the
  // shot. Sideways speed reaches at most 50 a frame and forward speed 120, with a steady rise of
  // 16.
  const i32 away = Bearing_between_svec(r + 0x14, kPlayerPos);
  hset(r + 0x44, c_div(c_mul(rsin(away), 25), 2048));
  hset(r + 0x46, -16);
  hset(r + 0x48, c_div(c_mul(rcos(away), 15), 512));
}

// Sliding in: x falls 20 a frame to 0; true while it moved.
bool slide(Ps1Address r) {
  // From the starting x of 500 the ball needs 25 frames. The last step is cut to land exactly on
  // 0, and from then on the result is false.
  const i32 x = hget(r + 0x14);
  if (x <= 0) return false;
  hset(r + 0x14, x > 20 ? x - 20 : 0);
  sync_fixed(r);
  return true;
}

// Flight: true once it hit a target or passed z 1024 (the bounce-off begins).
bool fly(Ps1Address r, Ps1Address hit) {
  add_velocity(r);
  // The move comes first, so the depth test sees the new position, while the hit word still holds
  // what was reported before this step.
  const bool struck = (ps1_r32(hit) & kHitBounce) != 0;
  if (!struck && hget(r + 0x18) < 1024) return false;
  func_8001A050(struck ? 354 : 353, r + 0x14);
  // The bounce drops all forward speed and leaves 60 upwards and 80 to the side the ball was
  // already heading for; a sideways speed of 0 goes to the positive side. The departure steps rely
  // on this rise to reach their height limit.
  hset(r + 0x46, -60);
  hset(r + 0x48, 0);
  hset(r + 0x44, hget(r + 0x44) < 0 ? -80 : 80);
  return true;
}

// Built in place: only the rotation is written, the matrix's own translation
// words are left as they are (the draw takes +0xAC).
void ball_matrix(Ps1Address r) {
  std::memmove(ps1_to_host(r + 0xAC), ps1_to_host(r + 0x14), 6);
  GteMatrix& m = ps1_rec<GteMatrix>(r + 0x8C);
  RotMatrixYXZ(static_cast<const GteVectorShort*>(ps1_to_host(r + 0x54)), &m);
  // With 4096 as one, 512 draws the model at an eighth of its size.
  const GteVectorLong by{512, 512, 512, 0};
  ScaleMatrix(&m, &by);
}

// The special ball's clip step: its x and z angles turn the first joint
// before the matrices are built (the yaw-only build ignores them).
void spun_clip_step(Ps1Address r) {
  // The order matters: the clip step fills the unpacked pose, the angles are added to it, and the
  // build then turns it into matrices. Added any earlier, they would be overwritten.
  Actor_anim_step_pose(r);
  i16* first = &scratch<i16>(kUnpackedPoseAddr + 8);
  first[0] = c_s16(c_add(first[0], hget(r + 0x54)));
  first[2] = c_s16(c_add(first[2], hget(r + 0x58)));
  Actor_pose_build_yaw(r);
}

// The result of an attempt: message in window 0, the result byte, the rows and the level.
void settle_result() {
  const u8 s = score();
  const u32 l = level();
  // A score equal to the minimum passes. A miss leaves the rank table, the reward and the level
  // untouched.
  if (s < level_row(l).minimum) {
    Sound_queue_command(26, 1, 0);
    func_80053A08(0, 3);
    ps1_w8(kResultByte, 0xFF);
    return;
  }
  const u32 place = St08_insert_score_rank(best_record_row(kBestTableScoreGame, 0), s);
  ps1_w8(kResultByte, c_u8(static_cast<i32>(place)));
  Scene_add_fade_step(7);
  i32 message_ranked = 4, message_best = 6;
  // The first pass on level 3 sets the flag and uses messages 5 and 7 with no price set. Any other
  // pass sets the reward and uses 4 and 6, the higher number being for first place.
  if (!Sce_flag_test(kFlagPassedTop) && l == 3) {
    Moji_set_call_index(100);
    set_flag(kFlagPassedTop);
    message_ranked = 5, message_best = 7;
  } else {
    St08_set_message_value_by_count(kSceneWorkAddr);
  }
  if (place == 0) {
    func_80053A08(0, message_best);
    Sound_queue_command(28, 1, 0);
    func_8001A050(356, kPlayerPos);
  } else {
    func_80053A08(0, message_ranked);
    Sound_queue_command(27, 1, 0);
  }
  // Raised last, because the reward above is worked out from the level just played. The level
  // stops at 3.
  if (l <= 2) ps1_w32(level_word(), l + 1);
}

void set_state(u8 s) { ps1_w8(w8(kState), s); }

}  // namespace

// This only files the request with mode 1. The scene then waits for mode 2 before it puts the
// player and camera back.
i32 St08_set_uptown_entry_request(i32 x, i32 y, i32 z, i32 heading) {
  auto& r = stage_change_request();
  r.mode = 1;
  r.target_stage = 8;
  r.target_area = 2;
  r.x = c_s16(x), r.y = c_s16(y), r.z = c_s16(z);
  r.heading = c_s16(heading);
  r.place_flag = 0;
  r.fade_out = 10;
  r.fade_in = 2;
  return 0;
}

i32 St08_set_message_value_by_count(Ps1Address) {
  const u32 l = level();
  u32 value = level_row(l).reward;
  if (l == 3) {
    // On level 3 the reward grows with the square of the points above the minimum: 5 over adds 2 *
    // 5 * 5 = 50. The difference is unsigned, so the score must have reached the minimum, as
    // settle_result ensures.
    const u32 d = static_cast<u32>(score()) - level_row(3).minimum;
    value += 2 * d * d;
  }
  Moji_set_price(static_cast<i32>(value));
  return 0;
}

void Stg_spawn_score_scene_objects() {
  // Used for the first set-up and again for a replay. Subtype 0 becomes the large target that
  // gives points and subtype 1 the small one that takes them. An empty pool just leaves that
  // object out.
  for (u8 sub = 0; sub < 2; ++sub) {
    const Ps1Address t = Pool_take_class20_actor();
    if (t == 0) continue;
    head(t).flags = 1;
    head(t).kind = kActorKind;
    head(t).subtype = sub;
  }
  const Ps1Address b = func_80031518();
  if (b != 0) {
    head(b).flags = 1;
    head(b).kind = kBallKind;
  }
  const Ps1Address f = Pool_take_classE0_object();
  if (f != 0) {
    head(f).flags = 1;
    head(f).kind = kRingKind;
    // Subtype 1 marks this ring as the one without a parent, unlike those from take_ring.
    head(f).subtype = 1;
  }
  St08_place_player_at_saved_pose_b(0, -1, -224, 2048);
}

i32 Stg_step_score_round(Ps1Address w) {
  const u32 t = ps1_r32(w + kTimer) + 1;
  ps1_w32(w + kTimer, t);
  // The round plays counts 1 to 899 and the 900th step ends it, so the bonus target below appears
  // at 300 and 600 but not at 900.
  if (t > 899) {
    ps1_w8(w + kState, 6);
    return 0;
  }
  if (t % 300 == 0) {
    const Ps1Address b = Pool_take_class20_actor();
    if (b != 0) {
      head(b).flags = 1;
      head(b).kind = kActorKind;
      head(b).mode = 2;
    }
  }
  const auto& p = ps1_rec<PlayerRecord>(kPlayer);
  u16 keep = c_u16(p.pad_masks[4] | p.pad_masks[5] | p.pad_masks[11] | p.pad_masks[12] | 0x0009);
  // Mask 8 counts while held but not as a fresh press, which is why the two words are filtered
  // separately.
  u16 keep_held = c_u16(keep | p.pad_masks[8]);
  const i16 x = p.pos[0];
  // The side limits work on the input, not the position: past -200 the bits of mask 4 are dropped,
  // past 200 those of mask 5. A bit that another mask also allowed goes with them.
  if (x < -200) keep &= c_u16(~p.pad_masks[4]), keep_held &= c_u16(~p.pad_masks[4]);
  if (x > 200) keep &= c_u16(~p.pad_masks[5]), keep_held &= c_u16(~p.pad_masks[5]);
  auto& pad = ps1_rec<PadState>(kPadState1);
  pad.pressed &= keep;
  pad.held &= keep_held;
  return 0;
}

i32 Stg_update_score_scene(Ps1Address w) {
  auto& m = ps1_rec<SceneCameraMotion>(kSceneCameraMotionAddr);
  switch (game_state()) {
    case 0:
      if (func_80042238(kPlayer) != 1) break;
      Sound_request_mix_fade(16);
      Stg_spawn_score_scene_objects();
      // State 14 undoes these settings: it zeroes this byte and the player's 0x44B and reloads the
      // pad masks from the saved index. A new way out of the scene has to do the same.
      ps1_w8(kGameStateBlockAddr + 0x83, 2);
      Actor_pad_masks_load(kPlayer, 0);
      ps1_w8(kPlayer + 0x44B, 1);
      Camera_init_scene_motion(0, 0, 0);
      m.base[0] = 0, m.base[1] = c_sll(-256, 16), m.base[2] = c_sll(1168, 16);
      m.angles[0] = c_sll(2048, 16), m.angles[1] = c_sll(112, 16), m.angles[2] = c_sll(512, 16);
      set_state(1);
      break;
    case 1:
      if (fade_running() || mix_fade_pending()) break;
      Sound_queue_command(25, 1, 0);
      set_state(2);
      break;
    case 2:
      // The opening camera move has two parts. Depth falls from 1168 to -526 by 18 a frame (95
      // frames), then the first angle turns from 2048 to 0 by 45 (46 frames). Both are clamped to
      // land exactly on the end value.
      if (ps1_r8(w + kSub) == 0) {
        const i32 z = c_sub(m.base[2], c_sll(18, 16));
        m.base[2] = z <= c_sll(-526, 16) ? c_sll(-526, 16) : z;
        if (z <= c_sll(-526, 16)) ps1_w8(w + kSub, 1);
      } else {
        const i32 a = c_sub(m.angles[0], c_sll(45, 16));
        m.angles[0] = a <= 0 ? 0 : a;
        if (a <= 0) {
          func_80053A08(0, 0);
          set_state(3);
          ps1_w8(w + kSub, 0);
        }
      }
      break;
    case 3:
      if (window_open(0)) break;
      Sound_request_mix_fade(16);
      // Messages are numbered by level: level 2 shows 11 here and 47 in window 3 during the round.
      // A replay comes back in at state 3, so it skips the camera move.
      func_80053A08(0, c_add(9, static_cast<i32>(level())));
      set_state(4);
      break;
    case 4:
      if (window_open(0) || mix_fade_pending()) break;
      func_8001A050(355, kPlayerPos);
      ps1_store<i16>(kCdVolumeLevel, 30);
      Cd_enqueue_4_id(0x2001000F);
      // Score, kicks and timer are cleared here and not at the end, so the last attempt's figures
      // stay readable through the result messages.
      ps1_w8(w + kScore, 0);
      ps1_w32(w + kKicks, 0);
      ps1_w32(w + kTimer, 0);
      func_80042314(kPlayer);
      func_80053A08(2, 26);
      func_80053A08(1, 35);
      func_80053A08(3, c_add(45, static_cast<i32>(level())));
      set_state(kStateRound);
      break;
    case kStateRound: Stg_step_score_round(w); break;
    case 6:
      if (func_80042238(kPlayer) != 1) break;
      func_8001A050(355, kPlayerPos);
      Sound_request_mix_fade(64);
      Moji_stop_slot(2);
      Moji_stop_slot(3);
      Moji_stop_slot(1);
      func_80053A08(0, 31);
      set_state(7);
      break;
    case 7:
      if (window_open(0) || mix_fade_pending()) break;
      settle_result();
      set_state(8);
      break;
    case 8:
      if (window_open(0)) break;
      // Places 0 to 2 get the ranked message, with the place passed as text parameter 9 to 11. A
      // lower place and the 0xFF of a failed attempt share the other message.
      if (ps1_r8(kResultByte) <= 2) {
        Moji_set_text_param(ps1_r8(kResultByte) + 9);
        func_80053A08(0, 28);
      } else {
        func_80053A08(0, 29);
      }
      set_state(9);
      break;
    case 9:
      if (window_open(0) || Sound_seq_slot_is_playing(0)) break;
      // A nonzero answer leaves the game; 0 fades out and replays it.
      if (chosen_answer() != 0) {
        func_80053A08(0, 8);
        set_state(13);
      } else {
        Fade_start_task(9);
        set_state(10);
      }
      break;
    case 10:
      if (!fade_running()) set_state(kStateGone);
      break;
    case kStateGone:
      // State 11 stands from the end of the fade until this call, and objects stepped in between
      // free themselves. Moving to 12 in the same call as the spawn keeps the new set from being
      // freed by the same test.
      Stg_spawn_score_scene_objects();
      Fade_start_task(1);
      set_state(12);
      break;
    case 12:
      if (!fade_running()) set_state(3);
      break;
    case 13:
      if (window_open(0)) break;
      St08_set_uptown_entry_request(-190, -65, 662, 2048);
      set_state(14);
      break;
    case 14:
      // The stage change is a handshake: the request was filed as 1, this waits for 2, and 3 is
      // written once the wait is over.
      if (stage_change_request().mode != 2) break;
      Sound_request_mix_fade(160);
      stage_change_request().mode = 3;
      ps1_w8(kGameStateBlockAddr + 0x83, 0);
      func_80042314(kPlayer);
      ps1_w8(kCameraModeByte, 1);
      ps1_w8(kPlayer + 0x44B, 0);
      Camera_reset_to_player();
      ps1_store<i16>(kCdVolumeLevel, 127);
      Actor_pad_masks_load(kPlayer, ps1_r8(kGameStateBlockAddr + 0x54));
      ps1_w8(w, 0);
      break;
    default: break;
  }
  // Refreshed in every state, so the figures are current whenever a window shows them.
  Moji_set_timer_value(static_cast<i32>(timer()));
  Moji_set_number_value(score());
  return 0;
}

i32 St08_update_score_scene_1F84(Ps1Address w) { return Stg_update_score_scene(w); }

i32 Stg_run_scene_object_until_phase_B_a(Ps1Address r) {
  if (game_state() == kStateGone) {
    func_80031824(r);
    return 0;
  }
  // Mode tells apart the kinds sharing this entry: 0 from the scene spawn for the two targets, 1
  // from the fifth kick for the special ball, 2 from the round timer for the bonus target. Each
  // then runs its own state table.
  return stg::call({kActorModes, 1}, head(r).mode, r, "score game actor modes");
}
i32 Stg_paired_mover_run(Ps1Address r) { return stg::call({kMoverStates, 1}, head(r).state, r, "target states"); }
i32 Stg_react_or_slide_run(Ps1Address r) {
  return stg::call({kSliderStates, 1}, head(r).state, r, "special ball states");
}
i32 Stg_inward_slide_run(Ps1Address r) { return stg::call({kInwardStates, 1}, head(r).state, r, "bonus target states"); }

i32 Stg_run_scene_object_until_phase_B_b(Ps1Address r) {
  if (game_state() == kStateGone) {
    func_800318D8(r);
    return 0;
  }
  return stg::call({kBallModes, 1}, head(r).mode, r, "ball modes");
}

i32 St08_add_actor_near_entry_raised(Ps1Address r, Ps1Address holder) {
  // The hit word lies 8 bytes past the holder. Callers pass r + 0x348, which gives 0x350, the same
  // word as kActorHit.
  near_raised(r, 30, 30, holder + 8, 0xC800000, 0x800000);
  return 0;
}

i32 St08_add_struck_object_near_entry(Ps1Address r) {
  func_800341BC(r + 0x14, 30, 0, 0x8000, head(r).id, r + kBallHit, 0xC800000, 0x800000, 128);
  ps1_w32(r + kBallHit, 0);
  return 0;
}

i32 St08_defer_record_10C_free_BC9C(Ps1Address r) {
  func_800318D8(r);
  return 0;
}

i32 Stg_init_paired_mover(Ps1Address r) {
  auto& h = head(r);
  h.flags = c_u8(h.flags | 2);
  func_8002F9C4(r, r + kRecSubtype);
  ps1_w8(r + kPhase, 0);
  // The large target starts at the end of the first straight and the small one at its middle, 256
  // units ahead and 50 higher. They move at the same speed, which keeps them apart.
  const bool big = h.subtype == 0;
  place(r, big ? 256 : 0, big ? -100 : -150, 808);
  scale_actor(r, big ? 1280 : 768);
  set_angles(r, 0x54, 0, 1024, 0);
  set_angles(r, kBaseAngles, 0, 1024, 0);
  clear_velocity(r);
  func_800322A8(r, 0, 0);
  take_ring(r);
  ++h.state;
  ps1_w32(r + kActorHit, 0);
  return 0;
}

i32 Stg_step_looping_scene_actor(Ps1Address r) {
  if (game_state() == kStateRound) {
    // The track turns the resting yaw, the reset copies it over, and the wobble is added last; in
    // another order the wobble would be lost or the turn would show a frame late.
    track_step(r);
    reset_angles(r);
    wobble(r);
    if (ps1_r32(r + kActorHit) & kHitScore) {
      const u8 bonus = ps1_r8(w8(kBonus));
      // The large target adds 1, or 2 for the special ball; the small one takes the same away. A
      // score of 0 or 1 goes straight to 0, so the byte cannot wrap below zero.
      if (head(r).subtype == 0)
        add_score(bonus + 1);
      else
        ps1_w8(w8(kScore), score() <= 1 ? 0 : c_u8(score() - bonus - 1));
      ps1_w8(r + kWobble, 16);
    }
  } else {
    ps1_w8(r + kWobble, 0);
    reset_angles(r);
  }
  actor_tail(r, 40);
  return 0;
}

i32 Stg_init_inward_slide(Ps1Address r) {
  auto& h = head(r);
  h.flags = c_u8(h.flags | 2);
  h.subtype = 0;
  func_8002F9C4(r, r + kRecSubtype);
  // A coin toss picks the side. The target starts at 700 on that side and crosses by 30 a frame,
  // so the 47th step reaches 710 on the far side and ends the run.
  const bool right = (psyq_rand() & 1) != 0;
  place(r, right ? 700 : -700, -100, 600);
  clear_velocity(r);
  hset(r + 0x44, right ? -30 : 30);
  const i32 yaw = right ? 1024 : 3072;
  set_angles(r, 0x54, 0, yaw, 0);
  set_angles(r, kBaseAngles, 0, yaw, 0);
  scale_actor(r, 1280);
  func_800322A8(r, 0, 0);
  take_ring(r);
  ++h.state;
  return 0;
}

i32 Stg_step_inward_slide(Ps1Address r) {
  if (game_state() == kStateRound) {
    // Bit 2 of the round timer flips every four frames, which makes the target flash.
    ps1_rec<ActorRecord>(r).colour = (timer() & 4) ? 0x4210 : 0x7FFF;
    const i32 vx = hget(r + 0x44);
    const i32 x = c_add(hget(r + 0x14), vx);
    hset(r + 0x14, x);
    sync_fixed(r);
    // The free takes effect at the frame's end: the rest of the frame still runs.
    if (vx < 0 ? x < -699 : x > 699) func_80031824(r);
    reset_angles(r);
    wobble(r);
    if (ps1_r32(r + kActorHit) & kHitScore) {
      // Worth 2 points, or 3 with the special ball.
      add_score(ps1_r8(w8(kBonus)) + 2);
      ps1_w8(r + kWobble, 16);
    }
  }
  actor_tail(r, 20);
  return 0;
}

i32 St08_init_struck_object(Ps1Address r) {
  auto& h = head(r);
  h.flags = c_u8(h.flags | 6);
  place(r, 500, -16, -160);
  h.subtype = 0;
  set_angles(r, 0x54, 0, 0, 0);
  clear_velocity(r);
  ps1_w32(r + 0xB4, 0x808080);
  // Built here too, so the ball has a valid matrix before its first regular step.
  ball_matrix(r);
  func_8002F9C4(r, 0);
  h.mode = 1;
  ps1_w32(r + kBallHit, 0);
  return 0;
}

i32 Stg_react_with_periodic_effect(Ps1Address r) {
  // The kick is tested before the slide, so a ball can be struck while still rolling in. The word
  // tested was filled since the last step, as the near entry below clears it again.
  if (ps1_r32(r + kBallHit) & kHitKick) {
    kick(r, false);
    ++head(r).mode;
  } else if (slide(r)) {
    hset(r + 0x58, hget(r + 0x58) - 256);
  }
  ball_matrix(r);
  St08_add_struck_object_near_entry(r);
  func_8002C8CC(r, 40, 512, 0);
  return 0;
}

i32 St08_step_struck_object_flight(Ps1Address r) {
  hset(r + 0x54, hget(r + 0x54) - 256);
  if (fly(r, r + kBallHit))
    ++head(r).mode;
  else
    St08_add_struck_object_near_entry(r);
  // The step that begins the bounce adds no near entry, so the hit word has to be cleared here for
  // that case as well.
  ps1_w32(r + kBallHit, 0);
  ball_matrix(r);
  func_8002C8CC(r, 40, 512, 0);
  return 0;
}

i32 Stg_step_launched_scene_object(Ps1Address r) {
  add_velocity(r);
  // Past this height the ball is given up; the rest of the step still runs on the record.
  if (hget(r + 0x16) < -599) func_800318D8(r);
  ball_matrix(r);
  func_8002C8CC(r, 40, 512, 0);
  return 0;
}

i32 St08_init_react_or_slide_actor(Ps1Address r) {
  auto& h = head(r);
  h.flags = c_u8(h.flags | 2);
  place(r, 500, -1, -160);
  h.subtype = 0;
  scale_actor(r, 512);
  set_angles(r, 0x54, 0, 1024, 0);
  func_8002F9C4(r, r + kRecSubtype);
  func_800322A8(r, 0, 0);
  h.state = 1;
  return 0;
}

i32 Stg_react_or_slide_actor(Ps1Address r) {
  if (ps1_r32(r + kActorHit) & kHitKick) {
    kick(r, true);
    ++head(r).state;
  } else if (slide(r)) {
    hset(r + 0x58, hget(r + 0x58) - 256);
    // The clip advances just while the ball slides; at rest it keeps its last pose.
    spun_clip_step(r);
  }
  St08_add_actor_near_entry_raised(r, r + kBaseAngles);
  func_8002C8CC(r, 40, 512, 0);
  return 0;
}

i32 Stg_update_bouncing_actor(Ps1Address r) {
  hset(r + 0x58, hget(r + 0x58) + 1024);
  if (fly(r, r + kActorHit))
    ++head(r).state;
  else
    St08_add_actor_near_entry_raised(r, r + kBaseAngles);
  ps1_w32(r + kActorHit, 0);
  spun_clip_step(r);
  func_8002C8CC(r, 40, 512, 0);
  return 0;
}

i32 Stg_step_spinning_scene_departure(Ps1Address r) {
  add_velocity(r);
  if (hget(r + 0x16) < -599) func_80031824(r);
  // The spin follows the side it was thrown to. The bounce always leaves a sideways speed of 80 or
  // -80, so zero does not arise here.
  hset(r + 0x54, hget(r + 0x44) > 0 ? hget(r + 0x54) + 1024 : hget(r + 0x54) - 1024);
  spun_clip_step(r);
  func_8002C8CC(r, 40, 512, 0);
  return 0;
}

i32 Stg_step_parent_ground_effect(Ps1Address r) {
  const Ps1Address parent = ps1_r32(r + kRingParent);
  // A zero first byte means the parent record is no longer in use, and the ring goes with it.
  if (ps1_r8(parent) == 0) {
    Pool_defer_classE0_free(r);
    return 0;
  }
  auto& h = head(r);
  if (h.mode == 0) {
    h.flags = c_u8(h.flags | 6);
    func_8002F9C4(r, r + kRecSubtype);
    ps1_w32(r + 0x40, 0x808080);
    h.mode = 1;
  }
  // The rotation alone, in place (RotMatrixY turns the matrix it is given);
  // the translation words are left as they are.
  GteMatrix& m = ps1_rec<GteMatrix>(r + 0x18);
  // Reset to identity each time, since the turn is applied to whatever the matrix holds and would
  // otherwise pile up from frame to frame.
  for (u32 i = 0; i < 3; ++i)
    for (u32 j = 0; j < 3; ++j) m.m[i][j] = i == j ? 4096 : 0;
  RotMatrixY(hget(parent + 0x56), &m);
  const GteVectorLong by{1536, head(parent).subtype != 0 ? 1024 : 512, 1536, 0};
  ScaleMatrix(&m, &by);
  // The ring follows its parent in x and z but stays at height -1, whatever the parent's own
  // height.
  hset(r + 0x38, hget(parent + 0x14));
  hset(r + 0x3A, -1);
  hset(r + 0x3C, hget(parent + 0x18));
  return 0;
}

i32 St08_init_static_model_once(Ps1Address r) {
  // Tested before the mode, so the ring is still released at a replay after its one-time set-up is
  // done.
  if (game_state() == kStateGone) {
    Pool_defer_classE0_free(r);
    return 0;
  }
  auto& h = head(r);
  if (h.mode != 0) return 0;
  h.flags = c_u8(h.flags | 6);
  func_8002F9C4(r, r + kRecSubtype);
  ps1_w32(r + 0x40, 0x808080);
  GteMatrix m{};
  m.m[0][0] = m.m[1][1] = m.m[2][2] = 512;
  // Here the whole 0x20 bytes are copied, translation words included, so those start at zero; the
  // position itself goes to 0x38 below.
  std::memcpy(ps1_to_host(r + 0x18), &m, 0x20);
  hset(r + 0x38, 0);
  hset(r + 0x3A, -1);
  hset(r + 0x3C, 512);
  h.mode = 1;
  return 0;
}

}  // namespace st08

// The helpers in the unnamed namespace have no rows; they are reached just through the routines
// listed here.
PC_R4_OVL(st08, St08_set_uptown_entry_request, PLACEHOLDER)
PC_R4_OVL(st08, St08_set_message_value_by_count, PLACEHOLDER)
PC_R4_OVL(st08, Stg_spawn_score_scene_objects, PLACEHOLDER)
PC_R4_OVL(st08, Stg_step_score_round, PLACEHOLDER)
PC_R4_OVL(st08, Stg_update_score_scene, PLACEHOLDER)
PC_R4_OVL(st08, St08_update_score_scene_1F84, PLACEHOLDER)
PC_R4_OVL(st08, Stg_run_scene_object_until_phase_B_a, PLACEHOLDER)
PC_R4_OVL(st08, Stg_paired_mover_run, PLACEHOLDER)
PC_R4_OVL(st08, Stg_react_or_slide_run, PLACEHOLDER)
PC_R4_OVL(st08, Stg_inward_slide_run, PLACEHOLDER)
PC_R4_OVL(st08, Stg_run_scene_object_until_phase_B_b, PLACEHOLDER)
PC_R4_OVL(st08, St08_add_actor_near_entry_raised, PLACEHOLDER)
PC_R4_OVL(st08, St08_add_struck_object_near_entry, PLACEHOLDER)
PC_R4_OVL(st08, St08_defer_record_10C_free_BC9C, PLACEHOLDER)
PC_R4_OVL(st08, Stg_init_paired_mover, PLACEHOLDER)
PC_R4_OVL(st08, Stg_step_looping_scene_actor, PLACEHOLDER)
PC_R4_OVL(st08, Stg_init_inward_slide, PLACEHOLDER)
PC_R4_OVL(st08, Stg_step_inward_slide, PLACEHOLDER)
PC_R4_OVL(st08, St08_init_struck_object, PLACEHOLDER)
PC_R4_OVL(st08, Stg_react_with_periodic_effect, PLACEHOLDER)
PC_R4_OVL(st08, St08_step_struck_object_flight, PLACEHOLDER)
PC_R4_OVL(st08, Stg_step_launched_scene_object, PLACEHOLDER)
PC_R4_OVL(st08, St08_init_react_or_slide_actor, PLACEHOLDER)
PC_R4_OVL(st08, Stg_react_or_slide_actor, PLACEHOLDER)
PC_R4_OVL(st08, Stg_update_bouncing_actor, PLACEHOLDER)
PC_R4_OVL(st08, Stg_step_spinning_scene_departure, PLACEHOLDER)
PC_R4_OVL(st08, Stg_step_parent_ground_effect, PLACEHOLDER)
PC_R4_OVL(st08, St08_init_static_model_once, PLACEHOLDER)
