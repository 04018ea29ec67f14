// The follow camera and the view it builds, stepped a frame at a time over a
// laid-out player record, checked against the geometry of the view: the eye
// lies at the orbit's distance from the look-at point, which the view matrix
// puts straight ahead of it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "tests/game/kit/render_kit.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

CameraRecord& cam() { return ps1_rec<CameraRecord>(kCameraRecordAddr); }
PlayerRecord& player() { return ps1_rec<PlayerRecord>(kPlayerRecordAddr); }

void place_player(i32 x, i32 y, i32 z, i32 yaw) {
  PlayerRecord& p = player();
  p.pos[0] = c_s16(x);
  p.pos[1] = c_s16(y);
  p.pos[2] = c_s16(z);
  p.prev_pos[0] = p.pos[0];
  p.prev_pos[1] = p.pos[1];
  p.prev_pos[2] = p.pos[2];
  p.angle[1] = c_s16(yaw);
}

// Where the view puts a world point: the rotation of scratchpad +0x08 with
// the translation for unscaled coordinates.
struct ViewPoint {
  double x, y, z;
};
ViewPoint in_view(double x, double y, double z, bool own_translation = false) {
  const GteMatrix& m = scratch<GteMatrix>(kScratchViewMatrix);
  const i32* raw = own_translation ? m.t : &scratch<i32>(kScratchViewTransRaw);
  const double w[3] = {x, y, z};
  double r[3];
  for (int i = 0; i < 3; ++i) {
    r[i] = raw[i];
    for (int j = 0; j < 3; ++j) r[i] += m.m[i][j] * w[j] / 4096.0;
  }
  return {r[0], r[1], r[2]};
}

// The orbit eye by plain trigonometry: the point less the distance along
// (sin yaw cos pitch, sin pitch, cos yaw cos pitch).
std::array<double, 3> orbit_eye(double px, double py, double pz, double d, i32 yaw, i32 pitch) {
  const double y = yaw * 2 * kPi / 4096, x = pitch * 2 * kPi / 4096;
  return {px - d * std::sin(y) * std::cos(x), py - d * std::sin(x), pz - d * std::cos(y) * std::cos(x)};
}

// The built view agrees with an orbit of (point, distance, yaw, pitch): the
// eye where trigonometry puts it, the eye at the view's origin and the point
// straight ahead at the distance.
void expect_orbit_view(const std::string& what, i32 px, i32 py, i32 pz, i32 d, i32 yaw, i32 pitch) {
  const auto e = orbit_eye(px, py, pz, d, yaw, pitch);
  const CameraRecord& c = cam();
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(c.eye[i], e[i], 2.0) << what << " eye " << i;
    EXPECT_EQ(scratch<i16>(kScratchEye + 2 * i), c_s16(c.eye[i])) << what;
  }
  const ViewPoint o = in_view(c.eye[0], c.eye[1], c.eye[2]);
  EXPECT_NEAR(o.x, 0, 4) << what;
  EXPECT_NEAR(o.y, 0, 4) << what;
  EXPECT_NEAR(o.z, 0, 4) << what;
  const ViewPoint p = in_view(px, py, pz);
  EXPECT_NEAR(p.x, 0, 4) << what;
  EXPECT_NEAR(p.y, 0, 4) << what;
  EXPECT_NEAR(p.z, d, 4) << what;
  // Up in the world (y smaller) is up on the screen.
  EXPECT_LT(in_view(px, py - 100, pz).y, p.y) << what;
  EXPECT_EQ(c.view_angles[0], c_s16(c_angle(-pitch))) << what;
  EXPECT_EQ(c.view_angles[1], c_s16(c_angle(yaw))) << what;
  // The matrix's own translation is for coordinates shifted by the scale shift.
  const i32* raw = &scratch<i32>(kScratchViewTransRaw);
  const GteMatrix& m = scratch<GteMatrix>(kScratchViewMatrix);
  const u32 shift = scratch<u8>(kScratchScaleShift);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(m.t[i], raw[i] * (1 << shift), 4 << shift) << what;
}

class CameraTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    ps1_w32(kCameraCommandFollow, kCameraCmdFollow);
    ps1_w32(kCameraCommandBehind, kCameraCmdFollow);
  }
  static void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) Camera_scene_step();
  }
};

TEST_F(CameraTest, TheResetPutsTheOrbitBehindThePlayerAndTheFollowStepKeepsItThere) {
  struct Case {
    const char* what;
    i32 x, y, z, yaw;
    u8 scale_shift;
  } cases[] = {
      {"at the origin facing +z", 0, 0, 0, 0, 0},
      {"off the origin facing -x", 3000, -400, -1200, 3072, 0},
      {"facing a diagonal, scaled world", -2500, 200, 7000, 512, 2},
  };
  for (const Case& c : cases) {
    place_player(c.x, c.y, c.z, c.yaw);
    scratch<u8>(kScratchScaleShift) = c.scale_shift;
    Camera_scene_reset();
    ps1_w32(kCameraFollowFrames, 0);  // the reset leaves the count to the mode change
    EXPECT_EQ(cam().mode, 1) << c.what;
    EXPECT_EQ(cam().move_count, -1) << c.what;
    expect_orbit_view(std::string(c.what) + " (reset)", c.x, c.y, c.z, 512, 0, 48);
    // The first follow frame takes the look-at to the player's head without a
    // turn; from the second on the yaw chases the player's back.
    step();
    EXPECT_EQ(cam().look_at[1], c.y - 150) << c.what;
    expect_orbit_view(std::string(c.what) + " (first frame)", c.x, c.y - 150, c.z, 512, 0, 48);
    step(40);
    EXPECT_EQ(c_angle(cam().yaw), c_angle(c.yaw + 2048)) << c.what;
    expect_orbit_view(std::string(c.what) + " (followed)", c.x, c.y - 150, c.z, 512, cam().yaw, 48);
    scratch<u8>(kScratchScaleShift) = 0;
  }
}

TEST_F(CameraTest, TheChaseTurnsByTheTableRateAndNeverLagsMoreThan512) {
  struct Case {
    const char* what;
    i16 turn_speed;
    i32 start_yaw;  // camera yaw
    i32 target;     // player yaw + 2048
    i32 prev_rate;
    i32 want_yaw;       // after one chase frame
    i32 want_rate;
  } cases[] = {
      {"half a turn off, still player", 0, 0, 2048, 0, 2048 - 512, 128},
      {"600 off: 128 a frame", 0, 1000, 1600, 0, 1128, 128},
      {"300 off: a quarter", 0, 1000, 1300, 0, 1075, 75},
      {"80 off: 24", 0, 1000, 1080, 0, 1024, 24},
      {"10 off: no overshoot", 0, 1000, 1010, 0, 1010, 24},
      {"turning at 40: 35", 40, 1000, 1300, 0, 1035, 35},
      {"turning at -40: 35", -40, 1000, 700, 0, 965, 35},
      {"turning fast: the last rate + 6", 200, 1000, 1300, 30, 1036, 36},
      {"turning fast: at most 72", 200, 1000, 1300, 70, 1072, 72},
      {"across the wrap the short way", 0, 4000, 100, 0, 4049, 49},
  };
  for (const Case& c : cases) {
    place_player(0, 0, 0, c.target - 2048);
    player().turn_speed = c.turn_speed;
    Camera_scene_reset();
    step();
    cam().yaw = c.start_yaw;
    ps1_w32(kCameraChaseRate, static_cast<u32>(c.prev_rate));
    step();
    EXPECT_EQ(cam().yaw, c.want_yaw) << c.what;
    EXPECT_EQ(static_cast<i32>(ps1_r32(kCameraChaseRate)), c.want_rate) << c.what;
  }
  // Half a turn behind: 512 behind at once, then 128 a frame.
  place_player(0, 0, 0, 0);
  player().turn_speed = 0;
  Camera_scene_reset();
  ps1_w32(kCameraFollowFrames, 0);  // a first frame of follow mode
  step(2);
  EXPECT_EQ(cam().yaw, 1536);
  step();
  EXPECT_EQ(cam().yaw, 1664);
}

TEST_F(CameraTest, AMoveReachesItsDestinationIn16FramesAndReportsItselfWhileItRuns) {
  place_player(100, 0, 100, 0);
  Camera_scene_reset();
  step();
  const Ps1Address point = 0x80120000;
  kit_words(point, {1100, static_cast<u32>(-500), 2100});
  Camera_move_start(point, 800, 1024, 200);
  EXPECT_EQ(func_8003A13C(), 1);
  EXPECT_EQ(cam().sub_mode, 1);
  struct Frame {
    int frame;
    i32 distance, yaw, pitch, x;
  } frames[] = {
      {1, 512 + (800 - 512) * 4 / 64, 1024 * 4 / 64, 48 + (200 - 48) * 4 / 64, 100 + 1000 * 4 / 64},
      {8, 512 + (800 - 512) / 2, 512, 48 + (200 - 48) / 2, 600},
      {16, 800, 1024, 200, 1100},
  };
  int at = 0;
  for (const Frame& f : frames) {
    step(f.frame - at);
    at = f.frame;
    EXPECT_EQ(cam().distance, f.distance) << f.frame;
    EXPECT_EQ(cam().yaw, f.yaw) << f.frame;
    EXPECT_EQ(cam().pitch, f.pitch) << f.frame;
    EXPECT_EQ(cam().look_at[0], f.x) << f.frame;
    EXPECT_EQ(func_8003A13C(), 1) << f.frame;
  }
  expect_orbit_view("at the destination", 1100, -500, 2100, 800, 1024, 200);
  step();
  EXPECT_EQ(func_8003A13C(), 0);
  EXPECT_EQ(cam().look_at[1], -500);
  // A move holds its view until the scene returns it behind the player.
  step(5);
  EXPECT_EQ(cam().distance, 800);
  EXPECT_EQ(cam().look_at[2], 2100);
}

// The scene hold keeps the two scene bytes as bytes: the words they sit in
// keep their other bytes, and the bytes come back as they were.
TEST_F(CameraTest, AHeldMoveSavesTheTwoSceneBytesAndPutsThemBack) {
  place_player(100, 0, 100, 0);
  Camera_scene_reset();
  SceneWork& s = ps1_rec<SceneWork>(kSceneWorkAddr);
  s.active = 0;
  s.scene_id = 9;
  ps1_w32(kCameraSavedSceneActive, 0xABCDEF00u);
  ps1_w32(kCameraSavedSceneId, 0x12345600u);
  const Ps1Address point = 0x80120000;
  kit_words(point, {1100, 0, 2100});
  Camera_move_start_scene_hold(point, 800, 1024, 200);
  EXPECT_EQ(s.active, 1);
  EXPECT_EQ(s.scene_id, 0xFF);
  EXPECT_EQ(ps1_r32(kCameraSavedSceneActive), 0xABCDEF00u);
  EXPECT_EQ(ps1_r32(kCameraSavedSceneId), 0x12345609u);
  Camera_move_end_scene_restore();
  EXPECT_EQ(s.active, 0);
  EXPECT_EQ(s.scene_id, 9);
}

TEST_F(CameraTest, AMoveTurnsTheShortWayAndAReturnEndsBehindThePlayer) {
  place_player(0, 0, 0, 3000);  // behind: 3000 + 2048 = 952 masked
  Camera_scene_reset();
  step();
  cam().yaw = 4000;
  const Ps1Address point = 0x80120000;
  kit_words(point, {0, static_cast<u32>(-150), 0});
  Camera_move_start(point, 512, 100, 48);
  EXPECT_EQ(cam().move_start[1], 4000);
  EXPECT_EQ(cam().move_dest[1], 100 + 4096);  // up through the wrap, not back round
  step(8);
  EXPECT_EQ(cam().yaw, (4000 + 4196) / 2);
  step(9);
  EXPECT_EQ(cam().yaw, 4196);
  // The return behind the player: sub-mode 2 until it lands, then following again.
  Camera_start_player();
  EXPECT_EQ(cam().sub_mode, 2);
  EXPECT_EQ(cam().move_dest[1], 952);
  EXPECT_EQ(cam().move_start[1], 100);
  step(17);
  EXPECT_EQ(cam().sub_mode, 0);
  EXPECT_EQ(cam().yaw, 952);
  EXPECT_EQ(cam().look_at[1], -150);
  // The destination follows a player who walks during the return.
  Camera_start_player();
  step(4);
  player().pos[0] = 400;
  step(13);
  EXPECT_EQ(cam().look_at[0], 400);
}

TEST_F(CameraTest, QueuedCommandsRunOneAFrameInOrderAndANinthIsRefused) {
  place_player(0, 0, 0, 0);
  Camera_scene_reset();
  const Ps1Address commands = 0x80120000;
  kit_words(commands, {kCameraCmdBehind, kCameraCmdSave, kCameraCmdRestore, kCameraCmdFollow, 99});
  step();  // the reset's own command: follow
  EXPECT_EQ(cam().variant, 0);
  EXPECT_EQ(Camera_queue_command(commands), 1);       // variant 4
  EXPECT_EQ(Camera_queue_command(commands + 4), 1);   // save, variant 6
  step();
  EXPECT_EQ(cam().variant, 4);
  cam().distance = 640;
  step();
  EXPECT_EQ(cam().variant, 6);
  EXPECT_EQ(ps1_r32(kCameraQueueCount), 0u);
  // Restore brings back the saved record and turns behind the player.
  cam().distance = 700;
  Camera_queue_command(commands + 8);
  step();
  EXPECT_EQ(cam().variant, 4);
  EXPECT_EQ(cam().distance, 640);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(Camera_queue_command(commands + 16), 1) << i;
  EXPECT_EQ(Camera_queue_command(commands + 16), 0);
  // An unknown code does nothing; the queue wraps round its eight entries.
  step(3);
  EXPECT_EQ(ps1_r32(kCameraQueueCount), 5u);
  EXPECT_EQ(Camera_queue_command(commands + 12), 1);
  step(6);
  EXPECT_EQ(cam().variant, 0);
}

TEST_F(CameraTest, VariantFourTurnsBehindThePlayerAndHandsBackToFollowing) {
  place_player(0, 0, 0, 0);  // behind: 2048
  Camera_scene_reset();
  ps1_w32(kCameraCommandBehind, kCameraCmdFollow);
  step();
  cam().variant = 4;
  cam().yaw = 1700;
  step();
  EXPECT_EQ(cam().yaw, 1700 + 0x60);
  step(3);
  EXPECT_EQ(cam().yaw, 2048);  // the last 60 taken at once
  EXPECT_EQ(ps1_r32(kCameraQueue), kCameraCommandBehind);
  step();
  EXPECT_EQ(cam().variant, 0);
}

TEST_F(CameraTest, ShakeByDistanceScalesTheAmountAndDecaysByTenAFrame) {
  place_player(0, 0, 0, 0);
  Camera_scene_reset();
  const Ps1Address point = 0x80120000;
  // kKeep: the shake is left as it was (nothing is stored).
  constexpr i32 kKeep = 99;
  struct Case {
    i32 amount, near, far, dz, dx, dy;
    i32 want;
  } cases[] = {
      {30, 1000, 5000, 5001, 0, 0, kKeep}, {30, 1000, 5000, 3000, 0, 0, 15}, {30, 1000, 5000, 0, 0, 0, 37},
      {0, 1000, 5000, 0, 0, 0, kKeep},     {-5, 1000, 5000, 0, 0, 0, kKeep}, {16, 1024, 8192, 4096, 0, 0, 9},
      // Past far but below (far + 1)^2: the root is far, and the shake becomes 0.
      {30, 1000, 5000, 0, 5000, 1, 0}, {30, 1000, 5000, 0, 5000, 100, 0}, {30, 1000, 5000, 0, 5001, 0, kKeep},
      // Far beyond the limit, where the squares pass 32 bits: far, not wrapped round.
      {30, 1000, 5000, 65535, 0, 0, kKeep},
  };
  for (const Case& c : cases) {
    cam().shake = kKeep;
    scratch<i16>(kScratchEye) = 0;
    scratch<i16>(kScratchEye + 2) = 0;
    scratch<i16>(kScratchEye + 4) = c_s16(-32768);
    ps1_w16(point, c_u16(c.dx));
    ps1_w16(point + 2, c_u16(c.dy));
    ps1_w16(point + 4, c_u16(-32768 + c.dz));
    Camera_set_shake_from_distance(c.amount, c.near, c.far, point);
    EXPECT_EQ(cam().shake, c.want) << c.amount << " at " << c.dx << ", " << c.dy << ", " << c.dz;
  }
  // The shake lowers the look-at, then fades by 10 a frame.
  step();
  cam().shake = 37;
  step();
  EXPECT_EQ(cam().shake, 27);
  EXPECT_EQ(cam().look_at[1], -150 - 37);
  step(3);
  EXPECT_EQ(cam().shake, 0);
  Camera_set_shake_offset(-3);
  EXPECT_EQ(cam().shake, 0);
  Camera_set_shake_offset(12);
  EXPECT_EQ(cam().shake, 12);
}

TEST_F(CameraTest, ShakeWithNearEqualToFarStopsInTheDivisionTrap) {
  const Ps1Address point = 0x80120000;
  EXPECT_DEATH(Camera_set_shake_from_distance(30, 1000, 1000, point), "break 7, 0");
}

TEST_F(CameraTest, TheAimViewMovesInOver8FramesAndBackOut) {
  place_player(0, 0, 0, 1000);
  Camera_scene_reset();
  step(2);
  Camera_set_aim_pitch(300);
  EXPECT_EQ(cam().view_kind, 3);
  EXPECT_EQ(Camera_get_shot_pitch(), 48);  // the pitch moves in with the view
  step(8);
  EXPECT_EQ(cam().distance, 400);
  EXPECT_EQ(cam().pitch, 300);
  EXPECT_EQ(cam().look_at[1], -210);
  EXPECT_EQ(cam().yaw, 3048);  // the aim view keeps behind the player
  step();
  Camera_set_aim_pitch(-100);
  EXPECT_EQ(Camera_get_shot_pitch(), -100);
  player().angle[1] = 0;
  step();
  EXPECT_EQ(cam().yaw, 2048);
  expect_orbit_view("aiming", 0, -210, 0, 512, 2048, -100);
  Camera_reset_aim_view();
  EXPECT_EQ(cam().view_kind, 0);
  EXPECT_EQ(Camera_get_shot_pitch(), 0);
  step(9);
  EXPECT_EQ(cam().distance, 512);
  EXPECT_EQ(cam().pitch, 48);
  EXPECT_EQ(cam().look_at[1], -150);
  // During a move or a return the aim view is not entered.
  Camera_start_player();
  Camera_set_aim_pitch(300);
  EXPECT_EQ(cam().view_kind, 0);
}

TEST_F(CameraTest, TheZoomViewStepsWithSelectBetweenFarAndNear) {
  place_player(500, -20, 500, 0);
  Camera_scene_reset();
  step();
  cam().zoom_stage = 1;
  step();  // the reset's one-frame zoom lands on 1,200
  EXPECT_EQ(cam().distance, 1200);
  EXPECT_EQ(cam().view_kind, 1);
  EXPECT_EQ(cam().look_at[1], -230);
  EXPECT_EQ(ps1_r32(kCameraLastZoomStage), 1u);
  ps1_w16(kPadState1 + 0x2A, 0x0001);
  step();
  EXPECT_EQ(cam().zoom_stage, 2);
  ps1_w16(kPadState1 + 0x2A, 0);
  step();
  EXPECT_EQ(cam().distance, (1 * 400 + 15 * 1200) / 16);
  step(15);
  EXPECT_EQ(cam().distance, 400);
  expect_orbit_view("near zoom", 500, -230, 500, 400, 2048, 48);
  // Only the pitch follows the aim while zoomed.
  Camera_set_aim_pitch(200);
  EXPECT_EQ(cam().pitch, 200);
  EXPECT_EQ(cam().view_kind, 1);
}

TEST_F(CameraTest, ABlendMixesTheOriginWithoutStoringTheMix) {
  place_player(0, 0, 0, 0);
  Camera_scene_reset();
  step();
  const Ps1Address origin = 0x80120000;
  kit_words(origin, {1000, static_cast<u32>(-150), 0});
  Camera_set_follow_blend_origin(origin, 1024, 4000, 48);
  Camera_set_follow_blend_weights(64, 128);  // c = 128: half and half
  cam().variant = 1;                            // hold the current view
  cam().yaw = 100;
  step();
  // Midway: the yaw 100 taken the short way towards 4000 is 4196.
  expect_orbit_view("blended", 500, -150, 0, (512 + 1024) / 2, (4196 + 4000) / 2, 48);
  EXPECT_EQ(cam().distance, 512);
  EXPECT_EQ(cam().look_at[0], 0);
}

TEST_F(CameraTest, AimingAtATargetLooksAtThePointFromTheTargetsSide) {
  place_player(0, 0, 0, 0);
  const Ps1Address e = 0x80120000, t = 0x80120010;
  struct Case {
    i32 ex, ey, ez, tx, ty, tz;
  } cases[] = {{0, 0, 0, 0, 0, 1000}, {200, -100, 300, -700, -400, 900}, {-30000, 0, -30000, 30000, 0, 30000}};
  for (const Case& c : cases) {
    kit_words(e, {static_cast<u32>(c.ex), static_cast<u32>(c.ey), static_cast<u32>(c.ez)});
    kit_words(t, {static_cast<u32>(c.tx), static_cast<u32>(c.ty), static_cast<u32>(c.tz)});
    Camera_aim_at_target(e, t);
    const double h = std::hypot(c.tx - c.ex, c.tz - c.ez);
    EXPECT_EQ(cam().look_at[0], c.ex);
    // The eye lies on the target's side of the point, on the line towards it.
    const double ex = cam().eye[0] - c.ex, ez = cam().eye[2] - c.ez;
    EXPECT_GT(ex * (c.tx - c.ex) + ez * (c.tz - c.ez), 0);
    EXPECT_NEAR(ex * (c.tz - c.ez) - ez * (c.tx - c.ex), 0, 0.01 * h * h);
    const ViewPoint p = in_view(c.ex, c.ey, c.ez);
    EXPECT_NEAR(p.x, 0, 4 + h / 200);
    EXPECT_NEAR(p.y, 0, 4 + h / 200);
    EXPECT_NEAR(p.z, h, 4 + h / 100);
  }
}

TEST_F(CameraTest, TheEyeMatrixPutsTheEyeAtTheOrigin) {
  const Ps1Address e = 0x80120000;
  kit_words(e, {300, static_cast<u32>(-800), 1200});
  Camera_build_eye_matrix(e, 700, 100);
  EXPECT_EQ(cam().eye[0], 300);
  EXPECT_EQ(scratch<i16>(kScratchEye + 2), -800);
  const ViewPoint o = in_view(300, -800, 1200, true);
  EXPECT_NEAR(o.x, 0, 2);
  EXPECT_NEAR(o.y, 0, 2);
  EXPECT_NEAR(o.z, 0, 2);
}

}  // namespace
