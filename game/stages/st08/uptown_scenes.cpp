// Stage overlay 0x08: uptown's remaining scripts: the scene that reloads
// uptown at area 1, the painter with his idle clips, camera talk and the
// scene that ends with the museum door unlocked, the introduction and
// walking actors, the eighth-scale prop, the five-track texture flip-book
// and the release routines of several uptown kinds.
#include <cstring>

#include "game/stage/objects/table_rows.h"
#include "game/stage/objects/texture_anim.h"
#include "game/stages/st08/uptown.h"

namespace st08 {
namespace {

// Advances each script by one small step per call, with progress kept in emulated PS1 memory
// rather than in C++ objects. Scene routines take a work record whose state, sub-step and
// countdown fields say where the script stands; actor routines take an actor record and switch on
// its header. The painter's talk puts his record and the kind-0x50 actor's into the scene work
// slots. The scene then steers him by writing a clip request, a yaw and a speed into his record,
// which his own move-and-animate step picks up. The player is placed through his saved pose block,
// and the scenes that take him or the camera over give both back in their last step.
constexpr Ps1Address kReloadSpawn = 0x80113238;
constexpr Ps1Address kReloadCamera = 0x8011324C, kReloadCues = 0x801132EC;
constexpr Ps1Address kIdleList = 0x80113B1C;  // {u8 clip, u8 frames}, clip 0xFF ends
constexpr Ps1Address kPainterWord10 = 0x80113B24;
constexpr Ps1Address kSkippedByte = 0x80118514;
constexpr Ps1Address kEighthModes = 0x80113FE0, kEighthProbe = 0x80113FEC;
constexpr Ps1Address kFiveTileModes = 0x8011847C, kTwoTileModes = 0x80118508;
constexpr Ps1Address kFrameLists = 0x80118344, kTrackBases = 0x80118468;
constexpr u32 kTracks = 5, kTrackBytes = 58;
constexpr u8 kPainterScene = 87;

// Painter fields.
constexpr u32 kClipToStart = 0x0D, kStartFlag = 0x0E, kSpeed = 0x44;
// One byte each: the clip now playing, the calls left before the next one, and the current entry
// in kIdleList.
constexpr u32 kIdleClip = 0x358, kIdleLeft = 0x359, kIdleIndex = 0x35A;
// SceneWork fields of the scenes.
constexpr u32 kState = 4, kSub = 5, kOwn = 6, kCue = 8, kCountdown = 0x10;

ObjectHeader& head(Ps1Address r) { return ps1_rec<ObjectHeader>(r); }
PlayerRecord& player() { return ps1_rec<PlayerRecord>(kPlayer); }
i16 hget(Ps1Address a) { return ps1_load<i16>(a); }
void hset(Ps1Address a, i32 v) { ps1_store<i16>(a, c_s16(v)); }
// Bit 2 of the record's first byte is the visible bit; the other bits of that byte are kept.
void show(Ps1Address r, bool on) { ps1_w8(r, c_u8(on ? ps1_r8(r) | 2 : ps1_r8(r) & ~2)); }
bool camera_moving() { return func_8003A13C() != 0; }

// A point at `point` for the callees that take one.
Ps1Address point(i32 x, i32 y, i32 z) {
  // Writes four 32-bit words to the same scratch address that svec uses, so the result holds only
  // until the next call of either helper.
  ps1_store<i32>(kLocalUptownPoint, x);
  ps1_store<i32>(kLocalUptownPoint + 4, y);
  ps1_store<i32>(kLocalUptownPoint + 8, z);
  ps1_w32(kLocalUptownPoint + 12, 0);
  return kLocalUptownPoint;
}
Ps1Address svec(i32 x, i32 y, i32 z) {
  // Packs four halfwords, not words, into the shared scratch; use the returned address before
  // calling point or svec again.
  hset(kLocalUptownPoint, x);
  hset(kLocalUptownPoint + 2, y);
  hset(kLocalUptownPoint + 4, z);
  hset(kLocalUptownPoint + 6, 0);
  return kLocalUptownPoint;
}

// A record keeps its position twice, as whole units from +0x14 and as 16.16 from +0x1C, and both
// must agree. An x of -1230 is stored as -1230 and as -80609280. Height is left alone.
void set_xz(Ps1Address r, i32 x, i32 z) {
  hset(r + 0x14, x);
  hset(r + 0x18, z);
  ps1_store<i32>(r + 0x1C, c_sll(c_s16(x), 16));
  ps1_store<i32>(r + 0x24, c_sll(c_s16(z), 16));
}
void fixed_from_i16(Ps1Address r) {
  // Rebuilds the 16.16 copy of x, y and z from the whole units, for a record whose position was
  // filled in as halfwords.
  for (u32 a = 0; a < 3; ++a) ps1_store<i32>(r + 0x1C + 4 * a, c_sll(hget(r + 0x14 + 2 * a), 16));
}
void on_ground(Ps1Address r) {
  // The ground height is looked up at the record's current x and z, so call this after a move;
  // both copies of y are written.
  const i32 y = func_80048E6C(r);
  hset(r + 0x16, y);
  ps1_store<i32>(r + 0x20, c_sll(c_s16(y), 16));
}
void actor_looks(Ps1Address r, i32 colour) {
  auto& a = ps1_rec<ActorRecord>(r);
  a.scale[0] = a.scale[1] = a.scale[2] = 512;
  a.colour = c_u16(colour);
}

// The painter's idle clips: entry n of the list becomes the current one.
void idle_entry(Ps1Address r, u8 n) {
  Ps1Address e = kIdleList + 2 * n;
  // The end mark wraps to entry 0, so the index and the entry address have to be reset together.
  // Entry 0 is not tested for the mark, so the list needs at least one real entry.
  if (ps1_r8(e) == 0xFF) n = 0, e = kIdleList;
  ps1_w8(r + kIdleIndex, n);
  ps1_w8(r + kIdleClip, ps1_r8(e));
  ps1_w8(r + kIdleLeft, ps1_r8(e + 1));
  // The clip starts in this same call, which makes idle_entry(r, 0) also the way to restart the
  // idle cycle after something else has animated him.
  func_800322A8(r, ps1_r8(r + kIdleClip), 0);
}

// The player's pose-restore take-over of his saved block.
void pose_restore() { player().control_flags = c_u8(player().control_flags | 0x10); }
// Changes x and z in both forms of the saved position. The height already saved stays, and
// pose_restore must also be called for the saved block to be taken up.
void save_player_xz(i32 x, i32 z) {
  player().saved_pos[0] = c_s16(x);
  player().saved_pos[2] = c_s16(z);
  player().saved_pos_fx[0] = c_sll(c_s16(x), 16);
  player().saved_pos_fx[2] = c_sll(c_s16(z), 16);
}
// The player's saved heading toward the painter.
void player_faces(Ps1Address p) {
  // The bearing is measured from the player's saved position, not his live one, so save a new
  // position before calling this.
  player().saved_angle[1] = c_s16(Bearing_between_svec(kPlayer + 0x438, p + 0x14));
  pose_restore();
}

void scene_clip(Ps1Address p, u8 clip) {
  // One 16-bit store fills two neighbouring bytes, as PS1 memory is little-endian: clip 9 gives
  // 0x0109, so 9 lands in kClipToStart and 1 in kStartFlag. A missing painter is ignored.
  if (p != 0) ps1_w16(p + kClipToStart, c_u16(0x100 + clip));
}
// The painter turns toward the player's saved position; the step this frame.
i32 turn(Ps1Address p) {
  if (p == 0) return 0;
  // Returns the yaw change made, so 0 means he already faces the player. It is also 0 without a
  // painter, which lets scene steps that wait on the turn carry on. The mask keeps yaw within 4096
  // units to the turn.
  const i32 step = func_80031BEC(p + 0x14, kPlayer + 0x438, hget(p + 0x56), 128);
  hset(p + 0x56, c_add(hget(p + 0x56), step) & 0xFFF);
  return step;
}
// A countdown wait: true on the frame it runs out.
bool countdown(Ps1Address w) {
  // Tests the value before the decrement: a wait of 16 returns true on the 16th call. Starting at
  // 0 would wrap round to 0xFFFFFFFF, so load at least 1.
  const u32 n = ps1_r32(w + kCountdown);
  ps1_w32(w + kCountdown, n - 1);
  return n == 1;
}
void free_actor(Ps1Address r) {
  if (r != 0) func_80031824(r);
}
void scene_eye(i32 x, i32 y, i32 z, i32 a, i32 b, i32 c) {
  // Takes whole units and stores the camera's base position and its angles as 16.16.
  auto& m = ps1_rec<SceneCameraMotion>(kSceneCameraMotionAddr);
  m.base[0] = c_sll(x, 16), m.base[1] = c_sll(y, 16), m.base[2] = c_sll(z, 16);
  m.angles[0] = c_sll(a, 16), m.angles[1] = c_sll(b, 16), m.angles[2] = c_sll(c, 16);
}

}  // namespace

// MENDED: 0 when no kind-0x50 actor lives; the console returned the end of
// the class-0x20 pool (the first class-0xC0 record), which the painter's talk
// and scene 87 then wrote into.
Ps1Address St08_find_actor_kind_50() {
  const u32 live = ps1_r32(kPool20.occupancy);
  for (u32 s = 0; s < kPool20.slots; ++s) {
    const Ps1Address r = kPool20.first + kPool20.size * s;
    // A slot counts only when its occupancy bit is set, its first byte is non-zero and the kind
    // matches. The lowest such slot wins.
    if ((live & pool_bit(s)) != 0 && ps1_r8(r) != 0 && head(r).kind == 0x50) return r;
  }
  return 0;
}

i32 St08_step_scene_actor_setup(Ps1Address w) {
  // The sub-step lets the spawn and the camera and cue pointers be set up once, while the test
  // below is repeated on every call until the player is ready.
  if (ps1_r8(w + kSub) == 0) {
    const Ps1Address r = Scene_spawn_record(kReloadSpawn);
    if (r != 0) head(r).enable = c_u8(head(r).enable & ~0x20);
    Camera_init_scene_motion(0, 0, 0);
    ps1_w32(kSceneCameraScriptAddr, kReloadCamera);
    ps1_w32(w + 0xA4, kReloadCues);
    ps1_w8(w + kSub, 1);
  }
  if (func_80042238(kPlayer) != 1) return 0;
  show(kPlayer, false);
  ps1_w16(kPlayer + 8, 0x003);
  // Moves on to state 1 with the sub-step cleared. The halfword store at kOwn clears the byte
  // after it as well.
  ps1_w8(w + kState, 1);
  ps1_w8(w + kSub, 0);
  ps1_w16(w + kOwn, 0);
  func_8001F158();
  return 0;
}

i32 St08_step_scene_script_skippable(Ps1Address w) {
  // A cue byte of 0xFF means the script has run out. That adds 2 to the state while a skip adds 1,
  // so from state 1 the normal end goes to 3 and a skip to 2, with a fade started first.
  if (ps1_r8(w + kCue) == 0xFF) {
    ps1_w8(w + kState, c_u8(ps1_r8(w + kState) + 2));
    ps1_w8(w + kOwn, 0);
  } else {
    // The handler is the second word of the entry that +0xA4 points at. It is looked up again on
    // each call, so a changed pointer takes effect at once.
    game_fn<i32(Ps1Address)>(ps1_r32(ps1_r32(w + 0xA4) + 4), "reload scene cue handler", 1)(w);
    if (Scene_check_skip_request() == 1) {
      Fade_start_task(10);
      ps1_w8(w + kState, c_u8(ps1_r8(w + kState) + 1));
      ps1_w8(w + kOwn, 0);
    }
  }
  // The camera and the script record are stepped even on the call that changes the state.
  Camera_step_scene_script();
  Scene_step_script_record();
  return 0;
}

i32 Stg_finish_uptown_reload_scene(Ps1Address w) {
  switch (ps1_r8(w + kSub)) {
    case 0: ps1_w8(w + kSub, 1); break;
    case 1:
      // Camera and player are reset only after the fade has stopped, so the jump back to the
      // player's view is not made while it runs.
      if (fade_running()) break;
      Fog_first_setup();
      func_80042314(kPlayer);
      ps1_w8(kCameraModeByte, 1);
      Camera_reset_to_player();
      ps1_w8(w + kSub, 2);
      break;
    case 2: {
      player().flags = c_u8(player().flags | 3);
      // The request is filled in one sub-step after the resets: stage 8, area 1, with the arrival
      // position and heading.
      auto& r = stage_change_request();
      r.mode = 2;
      r.target_stage = 8;
      r.target_area = 1;
      r.x = -256, r.y = -1, r.z = 128;
      r.heading = 0;
      r.place_flag = 0;
      r.fade_out = 0xFF;
      r.fade_in = 2;
      set_flag(558);
      // Clearing the record's first byte is the last act of the scene, as it is in
      // St08_finish_painter_lipstick_scene.
      ps1_w8(w, 0);
      break;
    }
    default: break;
  }
  return 0;
}

i32 St08_idle_fade_cue(Ps1Address) { return 0; }

i32 St08_fade_and_advance_scene_script(Ps1Address w) {
  // kOwn is the latch that keeps the fade from being started again on each call. Its end is tested
  // from the next call on.
  if (ps1_r8(w + kOwn) == 0) {
    Fade_start_task(10);
    ps1_w8(w + kOwn, 1);
  } else if (!fade_running()) {
    func_8001F158();
  }
  return 0;
}

i32 Stg_init_animated_object(Ps1Address r) {
  auto& h = head(r);
  h.flags = c_u8(h.flags | 2);
  func_8002F9C4(r, 0);
  std::memset(ps1_to_host(r + 0x54), 0, 6);
  // Three halfwords from +0x44 are cleared, the first being kSpeed, so he stands still until a
  // scene gives him a speed.
  std::memset(ps1_to_host(r + 0x44), 0, 6);
  actor_looks(r, 0x4210);
  fixed_from_i16(r);
  idle_entry(r, 0);
  ps1_w32(r + 0x78, 0);
  ps1_w32(r + 0x10, kPainterWord10);
  h.mode = 1;
  ps1_w32(r + 0x348, 0);
  return 0;
}

i32 Stg_step_painter_talk(Ps1Address r) {
  // While the player's word at +0x184 does not name this record he just idles. An entry lasts one
  // call more than its count: with 3 frames there is the starting call, three advancing calls, and
  // then the next entry starts.
  if (ps1_r32(kPlayer + 0x184) != r) {
    const u8 left = ps1_r8(r + kIdleLeft);
    if (left > 0) {
      ps1_w8(r + kIdleLeft, c_u8(left - 1));
      func_80032488(r);
    } else {
      idle_entry(r, c_u8(ps1_r8(r + kIdleIndex) + 1));
    }
    func_80051B68(r, 1, -1, 0);
    return 0;
  }
  // Order matters: flag 54 wins and just shows message 26. With neither flag he enters state 1 and
  // control bit 0x40 is set on the player; with 1353 alone scene 87 starts.
  if (Sce_flag_test(54)) {
    func_80063BC8(r + 0x14, 0, 0, 26);
  } else if (!Sce_flag_test(1353)) {
    player().control_flags = c_u8(player().control_flags | 0x40);
    head(r).state = 1;
  } else {
    Scene_start_transition(kPainterScene);
    auto& w = ps1_rec<SceneWork>(kSceneWorkAddr);
    // The scene works on these two records. The second may be 0, and its users there test for
    // that.
    w.slots[0] = r;
    w.slots[1] = St08_find_actor_kind_50();
    head(r).state = 2;
  }
  return 0;
}

i32 St08_step_painter_talk_camera_on_kind_50(Ps1Address r) {
  auto& h = head(r);
  switch (h.step) {
    case 0: {
      // MENDED: with no kind-0x50 actor the camera hold is skipped (see
      // St08_find_actor_kind_50), and so is its restore below.
      const Ps1Address k = St08_find_actor_kind_50();
      // The camera heading is the actor's yaw less 2048, half a turn, from a point offset from
      // that actor.
      if (k != 0)
        Camera_move_start_scene_hold(point(hget(k + 0x14) + 32, hget(k + 0x16) - 121, hget(k + 0x18) + 24), 263,
                                     c_sub(hget(k + 0x56), 2048), 18);
      show(kPlayer, false);
      show(r, false);
      h.step = 1;
      break;
    }
    case 1:
      // The message waits until the camera has arrived; the restore in step 2 likewise waits until
      // the message is no longer pending.
      if (camera_moving()) break;
      func_80063BC8(r + 0x14, 1, 0, 20);
      h.step = 2;
      break;
    case 2:
      if (player_message_request().pending != 0) break;
      // Nothing frees the kind-0x50 actor during the talk: it is there now
      // exactly when the hold was made.
      if (St08_find_actor_kind_50() != 0) Camera_move_end_scene_restore();
      show(kPlayer, true);
      show(r, true);
      h.step = 3;
      break;
    case 3:
      if (camera_moving()) break;
      // Restarts the idle cycle from entry 0, then clears the player's 0x40 bit that
      // Stg_step_painter_talk set and returns to state 0.
      idle_entry(r, 0);
      player().control_flags = c_u8(player().control_flags & ~0x40);
      h.state = 0;
      h.step = 0;
      break;
    default: break;
  }
  return 0;
}

i32 St08_step_painter_move_and_anim(Ps1Address r) {
  const i16 speed = hget(r + kSpeed);
  // Zero speed means standing. After a move the height is taken from the ground again, so he
  // follows slopes.
  if (speed != 0) {
    func_8002FEA4(r, speed, 0, 0);
    on_ground(r);
  }
  // A requested clip is started instead of advancing the old one, and the flag is cleared so that
  // it starts once. Two requests between calls leave just the later one.
  if (ps1_r8(r + kStartFlag) != 0) {
    func_800322A8(r, ps1_r8(r + kClipToStart), 0);
    ps1_w8(r + kStartFlag, 0);
  } else {
    func_80032488(r);
  }
  return 0;
}

i32 Stg_setup_painter_scene(Ps1Address w) {
  // Nothing is touched until this reports 1, so the setup is simply retried on the next call.
  if (func_80042238(kPlayer) != 1) return 0;
  auto& p = player();
  pose_restore();
  // Fills the saved block with where the player stands now, so the pose-restore bit does not move
  // him. Pitch and roll are zeroed and his yaw is kept.
  std::memcpy(p.saved_pos, p.pos, 6);
  for (u32 a = 0; a < 3; ++a) p.saved_pos_fx[a] = p.pos_fx[a];
  p.saved_angle[0] = 0;
  p.saved_angle[1] = p.angle[1];
  p.saved_angle[2] = 0;
  p.state = 16;
  p.step = 0;
  // Must be 0 before the scene runs: the finishing step reads it to learn whether the scene was
  // cut short.
  ps1_w8(kSkippedByte, 0);
  ps1_w8(w + kSub, 0);
  ps1_w8(w + kOwn, 0);
  ps1_w8(w + kState, 1);
  return 0;
}

i32 Stg_step_painter_scene(Ps1Address w) {
  // The painter and the kind-0x50 actor, as the talk stored them. Either may be 0; steps that wait
  // on the painter's turn or position then pass straight through.
  const Ps1Address p = ps1_r32(w + 0x24), q = ps1_r32(w + 0x28);
  const u8 sub = ps1_r8(w + kSub);
  auto next = [w](u8 s) { ps1_w8(w + kSub, s); };
  auto wait = [w](u32 n) { ps1_w32(w + kCountdown, n); };
  switch (sub) {
    case 0:
      if (p != 0)
        Camera_move_start(point(hget(p + 0x14), hget(p + 0x16) - 146, hget(p + 0x18)), 212,
                          Bearing_between_svec(p + 0x14, kPlayerPos), 0);
      show(kPlayer, false);
      next(1);
      break;
    case 1:
      // The turn is tried first and short-circuits, so the camera is asked about only on calls
      // where he needs no more turning.
      if (turn(p) != 0 || camera_moving()) break;
      scene_clip(p, 9);
      wait(16);
      next(2);
      break;
    case 2:
      if (!countdown(w)) break;
      func_80053A08(0, 27);
      next(3);
      break;
    case 3:
      if (window_open(0)) break;
      scene_clip(p, 5);
      wait(34);
      next(4);
      break;
    case 4:
      if (!countdown(w)) break;
      // Ends the camera move begun in sub-step 0. The skip path below relies on this happening
      // exactly in sub-step 4.
      Camera_start_player();
      scene_clip(p, 6);
      if (p != 0) set_xz(p, -1230, 1820), hset(p + 0x56, 2680);
      // The player's new spot has to be saved, and the painter already moved, before player_faces
      // measures the bearing between them.
      save_player_xz(-1300, 1682);
      show(kPlayer, true);
      pose_restore();
      if (p != 0) player_faces(p);
      Camera_init_scene_motion(0, 0, 0);
      scene_eye(-869, -721, 1852, 2985, 240, 0);
      wait(60);
      next(5);
      break;
    case 5:
      if (!countdown(w)) break;
      scene_clip(p, 7);
      wait(45);
      next(6);
      break;
    case 6:
      if (!countdown(w)) break;
      scene_clip(p, 9);
      wait(20);
      next(7);
      break;
    case 7:
      if (!countdown(w)) break;
      func_80053A08(0, 28);
      scene_clip(p, 10);
      next(8);
      break;
    case 8:
      if (window_open(0)) break;
      scene_clip(p, 13);
      wait(10);
      next(9);
      break;
    case 9:
      if (turn(p) != 0) break;
      func_80053A08(0, 36);
      scene_clip(p, 8);
      next(10);
      break;
    case 10:
      if (window_open(0)) break;
      // The other actor goes here, before the painter walks off; the painter himself is freed in
      // sub-step 13.
      free_actor(q);
      scene_eye(-1326, -625, 1697, 2553, 64, 336);
      if (p != 0) {
        // Position first, since the bearing starts from it. The speed of 800 is consumed by
        // St08_step_painter_move_and_anim. The walk then has three legs: until x is below -3100,
        // with yaw 0 until z is below -400, and with yaw 3072 until x is back at -1999 or more.
        set_xz(p, -1200, 1500);
        hset(p + 0x56, Bearing_between_svec(p + 0x14, svec(-3998, -752, -480)));
        hset(p + kSpeed, 800);
        player_faces(p);
      }
      scene_clip(p, 2);
      next(11);
      break;
    case 11:
      // The player's saved heading is refreshed on each call of this first leg, so he watches the
      // painter leave; the later legs leave it alone.
      if (p != 0) player_faces(p);
      if (p == 0 || hget(p + 0x14) < -3100) {
        if (p != 0) hset(p + 0x56, 0);
        next(12);
      }
      break;
    case 12:
      if (p == 0 || hget(p + 0x18) < -400) {
        if (p != 0) hset(p + 0x56, 3072);
        next(13);
      }
      break;
    case 13:
      if (p != 0 && hget(p + 0x14) < -1999) break;
      free_actor(p);
      ps1_w8(w + kState, 2);
      next(0);
      break;
    default: break;
  }
  // The state test keeps a skip from being handled on the very call where sub-step 13 has already
  // ended the scene.
  if (ps1_r8(w + kState) == 1 && Scene_check_skip_request() == 1) {
    // The sub-step is read again, after the switch may have advanced it. Up to 4 the camera move
    // is still running and has to be ended; on the call that runs step 4 it already reads 5, so it
    // is not ended twice.
    if (ps1_r8(w + kSub) <= 4) Camera_start_player();
    Moji_stop_slot(0);
    ps1_w8(w + kState, 2);
    // Tells the finishing step that the placing and freeing done along the way may not have
    // happened.
    ps1_w8(kSkippedByte, 1);
    next(0);
  }
  return 0;
}

i32 St08_finish_painter_lipstick_scene(Ps1Address w) {
  if (ps1_r8(w + kOwn) == 0) {
    pose_restore();
    // After a skip the player is put at the spot sub-step 4 would have given him, and the actors
    // in the two slots are freed.
    if (ps1_r8(kSkippedByte) != 0) {
      save_player_xz(-1300, 1682);
      free_actor(ps1_r32(w + 0x24));
      free_actor(ps1_r32(w + 0x28));
    }
    player().saved_angle[1] = 1024;
    ps1_w8(w + kOwn, 1);
    // The pose is requested in one call and the scene closed in the next, which leaves the player
    // time to take up the saved position before the camera resets to him.
    return 0;
  }
  Cd_enqueue_2(0, 1, 0);
  // Flag 1353 is what makes the painter's talk start scene 87, so clearing it keeps the next talk
  // from starting it again.
  Sce_flag_clear(1353);
  set_flag(55);
  Scene_add_fade_step(24);
  Sce_flag_select_in_group(744);
  func_80042314(kPlayer);
  player().step = c_u8(player().step + 1);
  ps1_w8(kCameraModeByte, 1);
  Camera_reset_to_player();
  ps1_w8(w, 0);
  return 0;
}

i32 St08_init_introduction_actor(Ps1Address r) {
  std::memset(ps1_to_host(r + 0x54), 0, 6);
  head(r).flags = c_u8(head(r).flags | 2);
  // The turn rate that state 4 of the introduction reads back for both turns.
  hset(r + 0x64, 128);
  func_8002F9C4(r, 0);
  actor_looks(r, 0x4210);
  on_ground(r);
  func_800322A8(r, 0, 0);
  return 0;
}

i32 Stg_step_actor_introduction(Ps1Address r) {
  auto& h = head(r);
  switch (h.state) {
    case 0:
      St08_init_introduction_actor(r);
      Camera_init_scene_motion(0, 0, 0);
      scene_eye(-147, -224, 394, 1778, 182, 512);
      h.state = 1;
      break;
    case 1:
      // The script holds here until the player can be taken over.
      if (func_80042238(kPlayer) != 1) break;
      ps1_w32(kPlayer + 0x0C, 0);
      ps1_w16(kPlayer + 8, 0x003);
      h.state = 2;
      break;
    case 2: {
      auto& p = player();
      // Places the player through his saved block, in both number forms, then runs into state 3
      // within the same call.
      const i32 at[3] = {100, -1, -222};
      for (u32 a = 0; a < 3; ++a) p.saved_pos[a] = c_s16(at[a]), p.saved_pos_fx[a] = c_sll(at[a], 16);
      p.saved_angle[1] = 2048;
      ps1_w8(kPlayer + 0x448, 48);
      h.state = 3;
      [[fallthrough]];
    }
    case 3:
      if (fade_running()) break;
      func_800322A8(r, 1, 0);
      h.state = 4;
      break;
    case 4: {
      const i32 rate = hget(r + 0x64);
      // The actor and the player are turned toward each other at the same rate. Both steps must
      // come out as 0 in one call before the message opens and the walk starts.
      const i32 a = func_80031BEC(r + 0x14, kPlayerPos, hget(r + 0x56), rate);
      hset(r + 0x56, c_add(hget(r + 0x56), a) & 0xFFF);
      // The player's heading is the saved one state 2 set, not its live yaw.
      const i32 b = func_80031BEC(kPlayerPos, r + 0x14, hget(kPlayer + 0x442), rate);
      hset(kPlayer + 0x442, c_add(hget(kPlayer + 0x442), b) & 0xFFF);
      if (a != 0 || b != 0) break;
      func_80053A08(0, 42);
      func_800322A8(r, 2, 0);
      ps1_w8(r + 0x0C, 40);
      h.state = 5;
      break;
    }
    case 5:
      func_8002FEA4(r, 128, 0, 0);
      // The byte at +0x0C is borrowed as a counter. Loaded with 40, it gives 40 forward moves,
      // with the standing clip started on the last.
      ps1_w8(r + 0x0C, c_u8(ps1_r8(r + 0x0C) - 1));
      if (ps1_r8(r + 0x0C) != 0) break;
      func_800322A8(r, 0, 0);
      h.state = 6;
      break;
    case 6:
      // The message opened in state 4 may outlast the walk, so the second one waits for its window
      // to close.
      if (window_open(0)) break;
      func_80053A08(0, 43);
      func_800322A8(r, 8, 0);
      show(kPlayer, false);
      scene_eye(0, -100, 0, 3822, 48, 250);
      h.state = 7;
      break;
    case 7:
      if (window_open(0)) break;
      ps1_w8(kCameraModeByte, 1);
      Camera_reset_to_player();
      func_80042314(kPlayer);
      show(kPlayer, true);
      // Puts the live record back to mode 0, state 0; the 44 stored below overwrites the word that
      // served as the walk counter.
      h.slot = 0;
      h.mode = 0;
      h.state = 0;
      h.step = 0;
      ps1_w32(r + 0x0C, 44);
      set_flag(564);
      Sce_flag_select_in_group(745);
      break;
    default: break;
  }
  return 0;
}

i32 St08_init_fade_message_actor(Ps1Address r) {
  std::memset(ps1_to_host(r + 0x54), 0, 6);
  head(r).flags = c_u8(head(r).flags | 2);
  hset(r + 0x64, 128);
  func_8002F9C4(r, r + kRecSubtype);
  actor_looks(r, 0x4210);
  on_ground(r);
  func_800322A8(r, 2, 0);
  return 0;
}

i32 St08_step_actor_motion_with_fade_message(Ps1Address r) {
  auto& h = head(r);
  // The first call only sets the actor up. From the next one on it moves every time, even during
  // the fade, and the state keeps message 3 from opening more than once.
  if (h.state == 0) {
    St08_init_fade_message_actor(r);
    h.state = 1;
    return 0;
  }
  if (h.state == 1 && !fade_running()) {
    func_80053A08(0, 3);
    h.state = 2;
  }
  func_8002FEA4(r, 144, 0, 0);
  return 0;
}

i32 St08_init_eighth_scale_actor(Ps1Address r) {
  auto& h = head(r);
  h.flags = c_u8(h.flags | 6);
  std::memmove(ps1_to_host(r + 0xAC), ps1_to_host(r + 0x14), 6);
  hset(r + 0x54, 0);
  // The record's byte at +0x0C gives the heading in eighths of a turn: 3 becomes 1536, and 9 wraps
  // to 512.
  hset(r + 0x56, c_mul(ps1_r8(r + 0x0C), 512) & 0xE00);
  hset(r + 0x58, 0);
  std::memset(ps1_to_host(r + 0x44), 0, 6);
  const u8 kind = h.kind;
  // The kind reads as 4 only for the duration of this call and must be put back straight after, as
  // the header is read by kind elsewhere.
  h.kind = 4;
  func_8002F9C4(r, r + kRecSubtype);
  h.kind = kind;
  GteMatrix m{};
  RotMatrixYXZ(static_cast<const GteVectorShort*>(ps1_to_host(r + 0x54)), &m);
  // With 4096 as 1.0 in GTE matrices, 512 is one eighth on each axis.
  const GteVectorLong by{512, 512, 512, 0};
  ScaleMatrix(&m, &by);
  std::memcpy(ps1_to_host(r + 0x8C), &m, 0x20);
  hset(r + 0x6E, 1024);
  ps1_w32(r + 0x78, kEighthProbe);
  ps1_w32(r + 0x10, 0);
  ps1_w32(r + 0xB4, 0x808080);
  h.mode = 1;
  return 0;
}

i32 St08_idle_eighth_scale_actor_1(Ps1Address) { return 0; }

i32 St08_step_eighth_scale_actor(Ps1Address r) {
  // Last call's position, its 16.16 copy and the angles are saved before the mode handler can
  // change them.
  std::memmove(ps1_to_host(r + 0x2C), ps1_to_host(r + 0x14), 6);
  std::memmove(ps1_to_host(r + 0x34), ps1_to_host(r + 0x1C), 12);
  std::memmove(ps1_to_host(r + 0x5C), ps1_to_host(r + 0x54), 6);
  game_table_fn<i32(Ps1Address, u32)>(kEighthModes, head(r).mode, "eighth-scale prop modes")(r, ps1_r32(r + 0x28));
  // The matrix is rebuilt from the angles after the mode handler, so a turn made there shows in
  // the same call. Rotation alone would bring the prop back to full size, hence the scaling again.
  GteMatrix m{};
  RotMatrixYXZ(static_cast<const GteVectorShort*>(ps1_to_host(r + 0x54)), &m);
  const GteVectorLong by{512, 512, 512, 0};
  ScaleMatrix(&m, &by);
  std::memcpy(ps1_to_host(r + 0x8C), &m, 0x20);
  func_80051B68(r, 1, -1, 0x1000008);
  return 0;
}

i32 St08_dispatch_five_tile_animation(Ps1Address r) {
  return stg::call({kFiveTileModes, 1}, head(r).mode, r, "five-tile animation modes");
}

i32 St08_dispatch_two_tile_animation(Ps1Address r) {
  return stg::call({kTwoTileModes, 1}, head(r).mode, r, "two-tile animation modes");
}

i32 Stg_step_uptown_texture_frames(Ps1Address r) {
  Stage_node_pair_read(kLocalTileNodePair, ps1_r32(r + 0x20), 0, 0);
  const Ps1Address table = ps1_r32(kLocalTileNodePair + 8);
  constexpr Ps1Address kRow = kLocalTileRow;
  for (u32 t = 0; t < kTracks; ++t) {
    // Five index bytes start at +0x14 and five countdown bytes at +0x19, one pair per track. A
    // count of 1 expires now; a count of 0 would wrap to 255 and hold the frame for 256 calls.
    const u8 left = c_u8(ps1_r8(r + 0x19 + t) - 1);
    ps1_w8(r + 0x19 + t, left);
    if (left != 0) continue;
    u8 index = c_u8(ps1_r8(r + 0x14 + t) + 1);
    // An end mark sends the track back to entry 0. The 58-byte stride leaves room for 28 two-byte
    // frames and the mark.
    if (ps1_r8(kFrameLists + kTrackBytes * t + 2 * index) == 0xFF) index = 0;
    ps1_w8(r + 0x14 + t, index);
    const Ps1Address e = kFrameLists + kTrackBytes * t + 2 * index;
    ps1_w8(r + 0x19 + t, ps1_r8(e + 1));
    // The row is copied out first because only its even bytes are replaced; the odd ones go back
    // unchanged.
    Table_copy_row8(kRow, table, static_cast<i32>(t));
    // Each new byte is the track's base plus 48 times the frame number: a base of 16 with frame 2
    // gives 112. The sum is cut to eight bits.
    for (u32 c = 0; c < 4; ++c)
      ps1_w8(kRow + 2 * c, c_u8(ps1_r8(kTrackBases + 4 * t + c) + 48 * ps1_r8(e)));
    Table_set_row8(table, static_cast<i32>(t), kRow);
  }
  return 0;
}

i32 St08_defer_record_3C0_free_857C(Ps1Address r) {
  func_80031824(r);
  return 0;
}
i32 St08_defer_record_3C0_free_88EC(Ps1Address r) {
  func_80031824(r);
  return 0;
}
// This and the two below release through func_800318D8, not through the func_80031824 that
// free_actor and the two above use.
i32 St08_defer_record_10C_free_9B1C(Ps1Address r) {
  func_800318D8(r);
  return 0;
}
i32 St08_defer_record_10C_free_A8F0(Ps1Address r) {
  func_800318D8(r);
  return 0;
}
i32 St08_defer_record_10C_free_AD74(Ps1Address r) {
  func_800318D8(r);
  return 0;
}

}  // namespace st08

PC_R4_OVL(st08, St08_find_actor_kind_50, PLACEHOLDER)
PC_R4_OVL(st08, St08_step_scene_actor_setup, PLACEHOLDER)
PC_R4_OVL(st08, St08_step_scene_script_skippable, PLACEHOLDER)
PC_R4_OVL(st08, Stg_finish_uptown_reload_scene, PLACEHOLDER)
PC_R4_OVL(st08, St08_idle_fade_cue, PLACEHOLDER)
PC_R4_OVL(st08, St08_fade_and_advance_scene_script, PLACEHOLDER)
PC_R4_OVL(st08, Stg_init_animated_object, PLACEHOLDER)
PC_R4_OVL(st08, Stg_step_painter_talk, PLACEHOLDER)
PC_R4_OVL(st08, St08_step_painter_talk_camera_on_kind_50, PLACEHOLDER)
PC_R4_OVL(st08, St08_step_painter_move_and_anim, PLACEHOLDER)
PC_R4_OVL(st08, Stg_setup_painter_scene, PLACEHOLDER)
PC_R4_OVL(st08, Stg_step_painter_scene, PLACEHOLDER)
PC_R4_OVL(st08, St08_finish_painter_lipstick_scene, PLACEHOLDER)
PC_R4_OVL(st08, St08_init_introduction_actor, PLACEHOLDER)
PC_R4_OVL(st08, Stg_step_actor_introduction, PLACEHOLDER)
PC_R4_OVL(st08, St08_init_fade_message_actor, PLACEHOLDER)
PC_R4_OVL(st08, St08_step_actor_motion_with_fade_message, PLACEHOLDER)
PC_R4_OVL(st08, St08_init_eighth_scale_actor, PLACEHOLDER)
PC_R4_OVL(st08, St08_idle_eighth_scale_actor_1, PLACEHOLDER)
PC_R4_OVL(st08, St08_step_eighth_scale_actor, PLACEHOLDER)
PC_R4_OVL(st08, St08_dispatch_five_tile_animation, PLACEHOLDER)
PC_R4_OVL(st08, St08_dispatch_two_tile_animation, PLACEHOLDER)
PC_R4_OVL(st08, Stg_step_uptown_texture_frames, PLACEHOLDER)
PC_R4_OVL(st08, St08_defer_record_3C0_free_857C, PLACEHOLDER)
PC_R4_OVL(st08, St08_defer_record_3C0_free_88EC, PLACEHOLDER)
PC_R4_OVL(st08, St08_defer_record_10C_free_9B1C, PLACEHOLDER)
PC_R4_OVL(st08, St08_defer_record_10C_free_A8F0, PLACEHOLDER)
PC_R4_OVL(st08, St08_defer_record_10C_free_AD74, PLACEHOLDER)
