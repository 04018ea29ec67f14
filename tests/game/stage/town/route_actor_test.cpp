// The route actor driving its route over a loaded overlay, frame by frame:
// the legs, the turns, the events with their messages, voice clips and
// linked actors, the reversing curve and the final leg, its comments, the
// ride to stage 03; and the facing talk objects beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "tests/game/stage/town/town_fixture.h"

namespace {

constexpr u8 kRouteKind = 0x11, kFacingKind = 0x12;
constexpr Ps1Address kKindTable60 = 0x801C0800;
constexpr Ps1Address kLinked = 0x801D0000;  // a stand-in linked record: flags, -, kind
constexpr Ps1Address kVoiceFiles = 0x801D0100, kVoiceEntries = 0x801D0200, kVoicePairs = 0x801D0300;
constexpr u32 kVoiceFile = 40, kVoiceSector = 7000;
constexpr std::array<u8, 3> kComments = {30, 31, 32};

using Point = std::array<i16, 3>;

class RouteActor : public TownTest {
 protected:
  void SetUp() override {
    TownTest::SetUp();
    player_at(-4000, -1, -4000, 0);  // out of the route's way
  }
  // Overlay `stage` loaded with its route block: the rows, `points` (the rest
  // of the 14 far off), the comment table, the probe and the ReachBox; kinds
  // 0x11 and 0x12 run the route actor and the facing objects.
  const RouteOverlay& load(u32 stage, const std::vector<Point>& points = {}) {
    overlay(stage);
    const RouteOverlay* o = &kRouteOverlays[0];
    for (const RouteOverlay& e : kRouteOverlays)
      if (e.stage == stage) o = &e;
    EXPECT_EQ(o->stage, stage);
    const Ps1Address b = o->block;
    for (u32 i = 0; i < 4; ++i) ps1_w32(b + 4 * i, o->modes[i] ? game_fn_addr(o->modes[i]) : 0);
    for (u32 i = 0; i < 5; ++i) ps1_w32(b + 0x10 + 4 * i, game_fn_addr(o->states[i]));
    for (u32 i = 0; i < 4; ++i) ps1_w32(b + 0x24 + 4 * i, o->facing_modes[i] ? game_fn_addr(o->facing_modes[i]) : 0);
    for (u32 i = 0; i < 14; ++i) {
      const Point p = i < points.size() ? points[i] : Point{c_s16(-8000 + 100 * i), 0, -8000};
      for (u32 a = 0; a < 3; ++a) ps1_w16(b + 0x34 + 8 * i + 2 * a, static_cast<u16>(p[a]));
    }
    for (u32 i = 0; i < 3; ++i) ps1_w8(b + 0xA4 + i, kComments[i]);
    kit_words(b + 0xA8, {0x0014FFECu, 0x0014FFECu, 0x0000FF9Cu});
    reach_box(b + 0xB4);
    ps1_w32(kScratchKindTable60, kKindTable60);
    ps1_w32(kKindTable60 + 4 * kRouteKind, game_fn_addr(o->run));
    ps1_w32(kKindTable60 + 4 * kFacingKind, game_fn_addr(o->facing_run));
    // Voice clips of file 0x14: pair n starts at word n.
    kit_words(kXaGroupFileTable, {kVoiceFiles});
    kit_words(kXaGroupEntryTable, {kVoiceEntries});
    ps1_w32(kVoiceFiles + 4 * 0x14, kVoiceFile);
    ps1_w32(kVoiceEntries + 4 * 0x14, kVoicePairs);
    for (u32 n = 0; n < 10; ++n) kit_words(kVoicePairs + 8 * n, {n, n + 1});
    kit_words(DiscFileTable::kAddr + 12 * kVoiceFile, {kVoiceSector, 0x20000, 0});
    ps1_w32(kDiscQueueWritePtr, kDiscQueueAddr);
    for (u32 t = 0; t < 4; ++t) ps1_w16(kFadeSpeeds + 2 * t, 8);
    block_ = b;
    return *o;
  }
  // A class-0x60 record of `kind` at (x, y, z) facing `yaw` with spawn bytes.
  static Ps1Address place(u8 kind, i32 x, i32 y, i32 z, i32 yaw = 0, std::array<u8, 2> spawn = {0, 0},
                          u32 slot = 0) {
    const Ps1Address r = kit_place(kPool60, slot, 1, kind);
    ObjectRecord& o = obj(r);
    const i32 at[3] = {x, y, z};
    for (int i = 0; i < 3; ++i) {
      o.pos[i] = c_s16(at[i]);
      o.pos_fx[i] = c_sll(at[i], 16);
    }
    o.angle[1] = c_s16(yaw);
    o.spawn[0] = spawn[0];
    o.spawn[1] = spawn[1];
    return r;
  }
  Point point(u32 i) const {
    return {static_cast<i16>(ps1_r16(block_ + 0x34 + 8 * i)), static_cast<i16>(ps1_r16(block_ + 0x36 + 8 * i)),
            static_cast<i16>(ps1_r16(block_ + 0x38 + 8 * i))};
  }
  i32 distance_to(Ps1Address r, u32 i) const { return func_800302E4(r + 0x14, block_ + 0x34 + 8 * i); }
  i32 bearing(Ps1Address r, u32 i) const { return Bearing_between_svec(r + 0x14, block_ + 0x34 + 8 * i) & 0xFFF; }
  static ObjectRecord& obj(Ps1Address r) { return ps1_rec<ObjectRecord>(r); }
  static RouteActorFields& w(Ps1Address r) { return route_fields(r); }
  static i16 speed(Ps1Address r) { return obj(r).vel[0]; }
  // The sounds since the last call but the map hits' (the kit's map has
  // walls along the routes).
  static std::vector<i32> sounds() {
    std::vector<i32> out;
    for (i32 id : kit_take_sounds())
      if (id != 383) out.push_back(id);
    return out;
  }
  // The voice clips queued since the last call, as their start sectors.
  static std::vector<u32> take_voices() {
    std::vector<u32> out;
    for (Ps1Address a = kDiscQueueAddr; a < ps1_r32(kDiscQueueWritePtr); a += 16)
      if (ps1_rec<DiscRequest>(a).type == 7) out.push_back(ps1_rec<DiscRequest>(a).word2);
    ps1_w32(kDiscQueueWritePtr, kDiscQueueAddr);
    return out;
  }
  static void link(Ps1Address r, u32 i, Ps1Address rec, u8 kind = 0x33, u8 flags = 1) {
    w(r).link[i] = rec;
    ps1_w8(rec, flags);
    ps1_w8(rec + 2, kind);
  }
  Ps1Address block_ = 0;
};

// A straight first leg, a turn the short way through 0 and the stop at index
// 2 with its two messages, the wait for link 0 and the voice clip between
// them, in every overlay that links the actor.
TEST_F(RouteActor, DrivesTheFirstLegTurnsAndStopsAtIndexTwo) {
  for (const RouteOverlay& ov : kRouteOverlays) {
    SCOPED_TRACE(ov.stage);
    SetUp();
    load(ov.stage, {{1000, 0, 3000}, {1000, 0, 1000}, {3000, 0, 1000}});
    const Ps1Address r = place(kRouteKind, 1000, 0, 3000);
    link(r, 0, kLinked);
    kit_take_sounds();
    frame();  // init, and the aim at once
    EXPECT_EQ(obj(r).mode, kRouteDrive);
    EXPECT_EQ(obj(r).state, kRouteWalk);
    EXPECT_EQ(obj(r).angle[1], bearing(r, 1));
    EXPECT_EQ(w(r).index, 1);
    EXPECT_EQ(w(r).links, 0x01);  // the empty links count as gone
    EXPECT_EQ(w(r).distance, func_800302E4(block_ + 0x34, block_ + 0x3C));
    EXPECT_EQ(ps1_r32(r + 0xB4), 0x808080u);
    // Two a frame up to 320, then held, until the distance grows.
    i32 f = 0, last = distance_to(r, 1);
    while (obj(r).state == kRouteWalk && f < 400) {
      frame();
      ++f;
      if (obj(r).state != kRouteWalk) break;
      ASSERT_EQ(speed(r), std::min(2 * f, 320)) << f;
      ASSERT_LE(distance_to(r, 1), last) << f;
      last = distance_to(r, 1);
    }
    ASSERT_EQ(obj(r).state, kRouteTurn);
    EXPECT_GT(distance_to(r, 1), last);
    EXPECT_LT(obj(r).pos[2], 1000);
    EXPECT_EQ(w(r).index, 2);
    const i32 turn = std::abs(obj(r).angle[1] - w(r).target_yaw);  // from about 4095 down to about 3072
    EXPECT_EQ(w(r).target_yaw, bearing(r, 2));
    EXPECT_GT(turn, 1000);
    EXPECT_EQ(w(r).turn, turn);
    EXPECT_EQ(w(r).half_turn, turn >> 1);
    // The turn: 20 a frame downward through 0, slowing by the acceleration.
    i32 yaw = obj(r).angle[1], v = speed(r), turn_frames = 0;
    while (obj(r).state == kRouteTurn && turn_frames < 100) {
      frame();
      ++turn_frames;
      if (obj(r).state != kRouteTurn) break;
      ASSERT_EQ(obj(r).angle[1], (yaw + 4096 - 20) % 4096) << turn_frames;
      ASSERT_EQ(speed(r), v - 2);
      yaw = obj(r).angle[1], v = speed(r);
    }
    EXPECT_GE(turn_frames, 50);
    EXPECT_EQ(obj(r).angle[1], w(r).target_yaw);
    // Index 2: message 23 at once, standing; the turn's frame then goes on
    // with its slowing (0 - 2), its move and a fresh target bearing.
    EXPECT_EQ(obj(r).state, kRouteEvent);
    EXPECT_TRUE(window0_open());
    EXPECT_EQ(message_window(0).message, 23);
    EXPECT_EQ(speed(r), -2);
    EXPECT_EQ(w(r).target_yaw, bearing(r, 2));
    end_message();
    frames(3);  // the live kind-0x33 link holds it
    EXPECT_EQ(obj(r).step, 1);
    EXPECT_TRUE(take_voices().empty());
    ps1_w8(kLinked, 0);  // freed: the flags go, the kind stays
    frame();
    EXPECT_EQ(take_voices(), std::vector<u32>{kVoiceSector + 6});
    frame();
    EXPECT_EQ(message_window(0).message, 22);
    kit_take_sounds();
    frames(2);
    EXPECT_EQ(obj(r).state, kRouteEvent);
    end_message();
    frame();
    EXPECT_EQ(kit_take_sounds(), std::vector<i32>{380});
    EXPECT_EQ(obj(r).state, kRouteWalk);
    EXPECT_EQ(obj(r).step, 0);
    EXPECT_EQ(obj(r).angle[1], bearing(r, 2));
  }
}

// Placed farther from point 1 than point 0 is, the actor counts point 1 as
// passed on its first driving frame; a parked actor does nothing at all.
TEST_F(RouteActor, MeasuresTheFirstLegFromPointZeroAndStaysWhenParked) {
  load(0x05, {{1000, 0, 3000}, {1000, 0, 1000}, {3000, 0, 1000}});
  const Ps1Address r = place(kRouteKind, 1000, 0, 3600);
  frame();
  frame();
  EXPECT_EQ(obj(r).state, kRouteTurn);
  EXPECT_EQ(w(r).index, 2);

  SetUp();
  load(0x05, {{1000, 0, 3000}, {1000, 0, 1000}});
  const Ps1Address p = place(kRouteKind, 1000, 0, 3000, 0, {1, 0});
  player().life = 10;
  player().max_life = 100;
  frames(5);
  EXPECT_EQ(obj(p).mode, kRouteDrive);
  EXPECT_EQ(obj(p).state, kRouteAim);
  EXPECT_EQ(obj(p).pos[2], 3000);
  frame(false, p);
  EXPECT_EQ(obj(p).mode, kRouteDrive);
  EXPECT_FALSE(window0_open());
}

// The stops at 5, 7 and 10 wait for their link while it is a live kind-0x33
// record (a freed one lets go), giving the stop sound once; moving off after
// a stand gives 380, and 10 queues its voice clip.
TEST_F(RouteActor, WaitsAtLinkedStopsUntilTheLinkIsGone) {
  struct Case {
    u8 index;
    u32 link;
    u8 kind, flags;
    bool waits;
  } cases[] = {{5, 1, 0x33, 1, true}, {7, 2, 0x33, 1, true}, {10, 3, 0x33, 1, true},
               {5, 1, 0x34, 1, false}, {7, 2, 0x33, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index * 10 + c.kind);
    SetUp();
    load(0x0C, {{1000, 0, 3000}, {1000, 0, 1000}});
    const Ps1Address r = place(kRouteKind, 1000, 0, 3000);
    frame();
    w(r).index = c.index;
    w(r).links = 0x0F;
    obj(r).state = kRouteEvent;
    obj(r).vel[0] = 100;
    link(r, c.link, kLinked, c.kind, c.flags);
    kit_take_sounds();
    take_voices();
    frames(3);
    if (c.waits) {
      EXPECT_EQ(obj(r).state, kRouteEvent);
      EXPECT_EQ(speed(r), 0);
      EXPECT_EQ(sounds(), std::vector<i32>{381});
      ps1_w8(kLinked, 0);
      frame();
    }
    EXPECT_EQ(obj(r).state, kRouteWalk);
    EXPECT_EQ(sounds(), c.waits ? std::vector<i32>{380} : std::vector<i32>{});
    EXPECT_EQ(take_voices(), c.index == 10 ? std::vector<u32>{kVoiceSector + 9} : std::vector<u32>{});
  }
}

// Index 12: the stop sound once while the window stays open, message 24, the
// curve backwards to point 13, the 60-frame pause, a final leg whose speed
// passes 1024 and rises on; at point 13 the stop, subtype 1, the place moved
// to stage 0x0C area 0, and the route again from index 1.
TEST_F(RouteActor, ReversesIntoTheLastPointAndDrivesTheRouteAgain) {
  std::vector<Point> pts(14, Point{1000, 0, 3000});
  pts[11] = {1000, 0, 1600};
  pts[12] = {1000, 0, 1000};
  pts[13] = {1000, 0, -3000};
  load(0x19, pts);
  const Ps1Address r = place(kRouteKind, 1000, 0, 1000);
  frame();
  w(r).index = 12;
  obj(r).state = kRouteEvent;
  obj(r).angle[1] = 2048 + 200;
  func_80053A08(0, 1);  // window 0 busy
  kit_take_sounds();
  frames(5);
  EXPECT_EQ(kit_take_sounds(), std::vector<i32>{381});
  EXPECT_EQ(obj(r).step, 0);
  end_message();
  frame();
  EXPECT_EQ(message_window(0).message, 24);
  EXPECT_EQ(w(r).distance, func_800302E4(block_ + 0x34 + 8 * 11, block_ + 0x34 + 8 * 13));
  end_message();
  frame();
  EXPECT_EQ(obj(r).state, kRouteCurve);
  EXPECT_EQ(sounds(), std::vector<i32>{379});
  // Backwards toward -z while the yaw settles on 2048, 10 a frame.
  frame();
  EXPECT_EQ(obj(r).angle[1], 2048 + 190);
  const i32 z = obj(r).pos[2];
  frames(20);
  EXPECT_EQ(obj(r).angle[1], 2048);
  EXPECT_LT(obj(r).pos[2], z);
  int f = 0;
  while (obj(r).state == kRouteCurve && f < 1000) frame(), sounds(), ++f;
  ASSERT_EQ(obj(r).state, kRouteEvent);
  EXPECT_LE(distance_to(r, 13), 604);
  EXPECT_EQ(w(r).max_speed, 1024);
  frames(59);
  EXPECT_EQ(obj(r).state, kRouteEvent);
  frame();
  EXPECT_EQ(obj(r).state, kRouteWalk);
  EXPECT_EQ(sounds(), std::vector<i32>{382});
  i32 top = 0;
  f = 0;
  std::vector<i32> heard;
  while (obj(r).state == kRouteWalk && f < 1000) {
    frame(), ++f;
    for (i32 id : sounds()) heard.push_back(id);
    if (obj(r).state == kRouteWalk) {
      ASSERT_EQ(speed(r), 15 * f);
      top = speed(r);
    }
  }
  EXPECT_GT(top, 1024);
  EXPECT_EQ(w(r).index, 13);
  EXPECT_EQ(heard, std::vector<i32>{384});
  f = 0;
  while (obj(r).mode == kRouteDrive && f < 10) frame(), ++f;
  EXPECT_EQ(f, (top + 15 + 511) / 512 + 1);
  EXPECT_EQ(obj(r).subtype, 1);
  EXPECT_EQ(game_block().parked_stage, 0x0C);
  EXPECT_EQ(game_block().parked_area, 0);
  frame();
  EXPECT_EQ(obj(r).mode, kRouteDrive);
  EXPECT_EQ(w(r).index, 1);
  EXPECT_EQ(w(r).max_speed, 320);
}

// The low-life comment once, waiting for a closed window; the struck
// comments in turn (the third repeats), each once per strike.
TEST_F(RouteActor, CommentsOnLowLifeAndEachStrike) {
  load(0x03, {{1000, 0, 3000}, {1000, 0, 1000}});
  place(kRouteKind, 1000, 0, 3000);
  player().max_life = 81;
  player().life = 40;  // half of 81 is 40: not below
  frames(2);
  EXPECT_FALSE(window0_open());
  player().life = 39;
  func_80053A08(0, 1);
  frames(2);
  EXPECT_EQ(message_window(0).message, 1);
  end_message();
  frame();
  EXPECT_EQ(message_window(0).message, 21);
  end_message();
  frames(2);
  EXPECT_FALSE(window0_open());

  std::vector<i32> said;
  for (int strike = 0; strike < 4; ++strike) {
    ps1_w8(P + 0x71, 0x80);
    frame();
    said.push_back(window0_open() ? message_window(0).message : -1);
    end_message();
    frame();  // still struck: nothing more
    EXPECT_FALSE(window0_open());
    ps1_w8(P + 0x71, 0);
    frame();
  }
  EXPECT_EQ(said, (std::vector<i32>{30, 31, 32, 32}));
}

// Picked while window 0 is open, the selection is dropped; picked with it
// closed, the actor holds the player, says 19, fades, fills the request for
// stage 03 area 1 and lets the player go once the play step has counted the
// request on and no fade runs.
TEST_F(RouteActor, TakesThePlayerToStageThreeWhenPicked) {
  load(0x08, {{1000, 0, 3000}, {1000, 0, 1000}});
  const Ps1Address r = place(kRouteKind, 1000, 0, 3000);
  frame();
  func_80053A08(0, 1);
  frame(false, r);
  EXPECT_EQ(player().reach_target, 0u);
  EXPECT_EQ(obj(r).mode, kRouteDrive);
  end_message();
  frame(false, r);
  EXPECT_EQ(player().reach_target, 0u);
  EXPECT_EQ(obj(r).mode, kRouteStageChange);
  EXPECT_EQ(message_window(0).message, 19);
  EXPECT_NE(player().control_flags & 0x40, 0);
  frames(2);
  EXPECT_EQ(obj(r).state, 0);  // waits for the window
  end_message();
  frame();
  EXPECT_EQ(obj(r).state, 1);
  frame();
  const StageChangeRequest& q = ps1_rec<StageChangeRequest>(kStageChangeRequestAddr);
  EXPECT_EQ(std::vector<i32>({q.x, q.y, q.z, q.heading, q.mode, q.place_flag, q.target_stage, q.target_area,
                              q.fade_in, q.fade_out}),
            std::vector<i32>({-3232, -1, 1536, 3072, 1, 0, 3, 1, 2, 0xFF}));
  EXPECT_EQ(game_block().parked_stage, 3);
  EXPECT_EQ(game_block().parked_area, 1);
  ps1_rec<StageChangeRequest>(kStageChangeRequestAddr).mode = 2;  // the play step's count
  ps1_rec<FadeWork>(kFadeWorkAddr).level = 5;
  frame();
  EXPECT_EQ(q.mode, 2);
  ps1_rec<FadeWork>(kFadeWorkAddr).level = 0;
  frame();
  EXPECT_EQ(q.mode, 3);
}

// The probe meeting the map sets story flags 48 and 796 and gives sound 383;
// free frames give neither.
TEST_F(RouteActor, MarksTheStoryWhenItsProbeMeetsTheMap) {
  load(0x03, {{1000, 0, 3000}, {1000, 0, 1000}, {3000, 0, 1000}, {-3000, 0, 1000}});
  const Ps1Address r = place(kRouteKind, 1000, 0, 3000);
  kit_take_sounds();
  int f = 0, hit_at = -1;
  while (f < 1500 && hit_at < 0) {
    const bool before = Sce_flag_test(48) != 0 || Sce_flag_test(796) != 0;
    frame(), ++f;
    const std::vector<i32> ids = kit_take_sounds();
    const bool hit = std::find(ids.begin(), ids.end(), 383) != ids.end();
    ASSERT_FALSE(before) << f;
    if (hit) hit_at = f;
    if (!hit) ASSERT_EQ(Sce_flag_test(48), 0) << f;
  }
  ASSERT_GT(hit_at, 0);
  EXPECT_NE(Sce_flag_test(48), 0);
  EXPECT_NE(Sce_flag_test(796), 0);
  EXPECT_EQ(obj(r).mode, kRouteDrive);
}

// Facing holds from the object's yaw - 384 to + 383, modulo a turn.
TEST_F(RouteActor, SupportPointRequestsTheSupportScreenWhenFaced) {
  struct Case {
    i32 object, player;
    u8 request;
  } cases[] = {{1000, 616, 1}, {1000, 615, 0}, {1000, 1383, 1}, {1000, 1384, 0},
               {100, 3812, 1}, {100, 3811, 0}, {4000, 287, 1},  {4000, 288, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.object * 10000 + c.player);
    SetUp();
    load(0x12);
    const Ps1Address r = place(kFacingKind, 1000, 0, 1000, c.object);
    player().angle[1] = c_s16(c.player);
    frame();
    EXPECT_EQ(obj(r).mode, kFacingSupport);
    EXPECT_EQ(obj(r).flags & 6, 6);
    frame(false, r);
    EXPECT_EQ(player().reach_target, 0u);
    EXPECT_EQ(game_block().result_request, c.request);
  }
}

// In stage 0x1b the support point asks first: answer 0 opens the support
// screen, 1 returns quietly, any other keeps it waiting.
TEST_F(RouteActor, SupportPointOfStage1bAsksFirst) {
  struct Case {
    u8 answer, request, step;
  } cases[] = {{0, 1, 0}, {1, 0, 0}, {2, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    SetUp();
    load(0x1B);
    const Ps1Address r = place(kFacingKind, 1000, 0, 1000, 0);
    frame();
    frame(false, r);
    EXPECT_EQ(player().reach_target, 0u);
    const PlayerMessageRequest& q = ps1_rec<PlayerMessageRequest>(kPlayerMessageRequestAddr);
    EXPECT_EQ(q.pending, 1);
    EXPECT_EQ(q.message, 210);
    EXPECT_EQ(obj(r).step, 1);
    frames(3);
    ASSERT_TRUE(window0_open());
    ps1_w8(kTextStatusWord, c.answer);
    frames(2);
    EXPECT_EQ(obj(r).step, 1);  // window still open
    end_message();
    ps1_w8(kTextStatusWord, c.answer);
    frames(3);
    EXPECT_EQ(obj(r).step, c.step);
    EXPECT_EQ(game_block().result_request, c.request);
  }
}

// A message object shows its message through the player message request,
// and again when picked after that request has been served.
TEST_F(RouteActor, MessageObjectShowsItsMessageEachTimePicked) {
  load(0x06);
  const Ps1Address r = place(kFacingKind, 1000, 0, 1000, 0, {44, 1});
  frame();
  EXPECT_EQ(obj(r).mode, kFacingMessage);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    frame(false, r);
    EXPECT_EQ(obj(r).step, 2);
    frames(3);
    EXPECT_TRUE(window0_open());
    EXPECT_EQ(message_window(0).message, 44);
    end_message();
    frames(40);
    EXPECT_EQ(ps1_rec<PlayerMessageRequest>(kPlayerMessageRequestAddr).pending, 0);
    EXPECT_EQ(obj(r).step, 1);
  }
}

}  // namespace
