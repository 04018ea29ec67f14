// The route vehicles and their riders played frame by frame over the kit's
// area map with junction lines laid as route rows: driving toward each other
// until the pair stops for the riders' item hand-over and re-arms after 240
// frames, the riders' turn-and-shoot order, destruction with its effect,
// pickups and drop-off, the counted form's first run-out raising the open
// combat flags, message 5 and the HUD bars, the pool-full cases, and the
// exit choices and driving states one by one.
#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "console/gte/geom.h"
#include "game/render/hud.h"
#include "game/stage/objects/pickups.h"
#include "game/stages/st05/route_vehicles.h"
#include "tests/game/kit/anim_kit.h"
#include "tests/game/kit/scene_kit.h"
#include "tests/game/stages/st05/downtown_fixture.h"

namespace downtown {
namespace {

using namespace st05::route;

constexpr u8 kVehicleKind = 0x30, kRiderKind = 26;
// The lists lie 0x40 bytes apart and SetUp fills four words in each, so none runs into the next.
constexpr Ps1Address kVehicleList = 0x80176000, kRiderList = 0x80176040, kCompanionList = 0x80176080;
constexpr Ps1Address kParamTable = 0x80176100, kVehicleParams = 0x80176300;
// A row takes 20 bytes, so a 0x100 block has room for indices 0 to 11 (12 x 20 = 240). A twelfth
// index would write into the next subtype's rows; the highest index the tests use is 9, at + 180.
constexpr Ps1Address kRouteRows = 0x80176400;  // subtype k's rows from + 0x100 k
constexpr Ps1Address kCompanionRoutine = 0x80030304, kItemRoutine = 0x80030314, kShotRoutine = 0x80030324,
                     kModeStandIn = 0x80030334;
// Scratch vectors for heading(), overwritten on each call, so nothing may be kept in them between
// calls.
constexpr Ps1Address kHeadingA = 0x80177000, kHeadingB = 0x80177008;
// Both psyq_srand in SetUp and nth_draw start from this value; the draw test compares the two
// sequences, so they must share it.
constexpr u32 kSeed = 0x5EED;
// Indexed by subtype. The three values differ so that an expectation shows whose maximum was used:
// half of them is 128, 160 and 192.
constexpr i16 kMaxSpeeds[3] = {256, 320, 384};

inline KitCallLog g_items, g_shots, g_modes;
inline u32 g_companion_frames = 6;

// The companion's own states as a stand-in: in states 17 (thrown) and 18
// (sent to the partner) it reports its end (+0x0D := 1) after a few frames,
// and in state 18 takes the item bit from the rider that holds it.
void companion_routine(Ps1Address c) {
  const u8 state = ps1_r8(c + 9);
  if (state != 17 && state != 18) return;
  // The byte at +0x0A counts the calls in the current state. On the first call the end byte is
  // cleared, so an end left from an earlier throw is not taken for this one.
  const u8 n = ps1_r8(c + 0x0A);
  if (n == 0) ps1_w8(c + 0x0D, 0);
  // Stopping at 100 keeps the byte from wrapping to 0, which would clear the end byte and run the
  // state a second time.
  if (n >= 100) return;
  ps1_w8(c + 0x0A, n + 1);
  // With 6 frames set, the sixth call finds n = 5 and goes on; the calls before and after it leave
  // here.
  if (n + 1u != g_companion_frames) return;
  ps1_w8(c + 0x0D, 1);
  if (state != 18) return;
  for (u32 s = 0; s < kPool20.slots; ++s) {
    // The holder is found through its companion word at +0x36C. Every slot is compared, live or
    // not, so a stale word equal to c matches as well.
    const Ps1Address r = kPool20.first + s * kPool20.size;
    if (ps1_r32(r + 0x36C) == c) ps1_w8(r + 0x0F, ps1_r8(r + 0x0F) & ~kStHolds);
  }
}
// The item notes each state the riders give it.
void item_routine(Ps1Address it) {
  // The byte at +0x0E keeps the noted state plus one, so that a zeroed record still gets its state
  // 0 logged: the first call stores 1 and adds "item 0", the next finds 1 == 0 + 1 and returns.
  if (ps1_r8(it + 0x0E) == ps1_r8(it + 9) + 1u) return;
  ps1_w8(it + 0x0E, ps1_r8(it + 9) + 1u);
  g_items.add("item " + std::to_string(ps1_r8(it + 9)));
}
// Called before the shot is ended, so a test can still read the record's position and subtype.
inline std::function<void(Ps1Address)> g_on_shot;
// A shot notes its arm and ends.
void shot_routine(Ps1Address s) {
  g_shots.add("shot " + std::to_string(ps1_r8(s + 3)));
  if (g_on_shot) g_on_shot(s);
  func_800318D8(s);
}
// Put into a mode table entry by a test that must prove the entry is not reached: any call leaves
// a line in g_modes.
i32 mode_stand_in(Ps1Address r) {
  g_modes.add("mode " + std::to_string(ps1_r8(r + 8)));
  return 0;
}

template <class F>
u32 fn(F* f) {
  return game_fn_addr(f);
}

// A junction row: id (= index), point, box, exits by heading and the
// fallback index.
struct Junction {
  i16 x, z;
  // The index is the heading 0 to 3 and the value the row that lies there; 0xFF means no road that
  // way.
  std::array<u8, 4> exits{0xFF, 0xFF, 0xFF, 0xFF};
  u8 fallback = 0xFF;
};

class RouteVehicles : public DowntownTest {
 protected:
  // The base fixture comes first, then the routines, tables and models, and the scene player last.
  // Derived fixtures and tests place their vehicles after this, because a vehicle's first frame
  // already reads the tables written here.
  void SetUp() override {
    DowntownTest::SetUp();
    g_items = g_shots = g_modes = {};
    g_on_shot = nullptr;
    g_companion_frames = 6;
    rows_.add(kCompanionRoutine, &companion_routine, "companion_routine");
    rows_.add(kItemRoutine, &item_routine, "item_routine");
    rows_.add(kShotRoutine, &shot_routine, "shot_routine");
    rows_.add(kModeStandIn, &mode_stand_in, "mode_stand_in");
    rows_.install();
    psyq_srand(kSeed);
    // The draw counter is not assumed to start at zero, so the tests subtract this value to number
    // the draws from the seed.
    seed_calls_ = psyq_rand_calls();

    // Kind routine lists: the vehicle, the rider, the companion (kind 0,
    // its list entry 1 after the drop-off), the item and the shots.
    for (u32 s = 0; s < 4; ++s) {
      // All four entries of a list hold the same routine, so whichever of them a record selects
      // runs the same code.
      ps1_w32(kVehicleList + 4 * s, fn(&st05::St05_step_paired_actor_frame));
      ps1_w32(kRiderList + 4 * s, fn(&st05::Stg_update_actor_and_companion));
      ps1_w32(kCompanionList + 4 * s, kCompanionRoutine);
    }
    // The tables hold one word for each kind: kind 0x30 is at + 0xC0, kind 26 at + 0x68.
    ps1_w32(kTable20 + 4 * kVehicleKind, kVehicleList);
    ps1_w32(kTable20 + 4 * kRiderKind, kRiderList);
    ps1_w32(kTable20 + 0, kCompanionList);
    ps1_w32(kTable60 + 4 * 13, kItemRoutine);
    ps1_w32(kTable60 + 4 * 0x2E, kShotRoutine);

    // The rider's modes (0 set-up, 1 chase, 2 release, 5 attack) and states.
    kit_words(0x80131380, {fn(&st05::St05_init_near_object_with_companion), fn(&st05::St05_step_chase_mode),
                           fn(&st05::St05_free_actor_and_companion), 0, 0, fn(&st05::St05_step_attack_mode_reset),
                           fn(&st05::St05_turn_to_point_ahead_of_linked_object),
                           fn(&st05::St05_turn_to_point_ahead_of_linked_object_b),
                           fn(&st05::Stg_step_companion_throw), fn(&st05::Stg_turn_shoot_substate),
                           fn(&st05::St05_step_near_object_face_player), fn(&st05::St05_step_linked_signal_sounds),
                           fn(&st05::Stg_step_tracking_fire), fn(&st05::Stg_step_aimed_signal),
                           fn(&st05::Stg_step_aimed_companion_release)});
    for (u32 k = 0; k < 3; ++k) {
      // 0x400000 is 2048 squared, so a rider fires at up to about 2048 units. The out-of-range
      // test puts the player at a squared distance of 0xC80000.
      ps1_w32(0x801313C8 + 4 * k, 0x400000);  // fire range squared
      ps1_w8(0x801313D4 + k, 12);            // turn-shoot aim time
      ps1_w8(0x801313D8 + k, 10);            // tracking-fire aim time
    }
    // The vehicle's modes (0 set-up, 1 paired, 2 release, 4 parked, 5
    // counted, 6 standing) and states.
    kit_words(kVehModeTable, {fn(&st05::Stg_init_actor_companion), fn(&st05::Stg_update_paired_actor),
                              fn(&st05::St05_step_companion_handoff), 0, fn(&st05::Stg_step_paired_actor_state_a),
                              fn(&st05::Stg_step_paired_actor_state_b), fn(&st05::Stg_step_paired_actor_state_a)});
    kit_words(kVehStateTable,
              {fn(&st05::St05_step_paired_actor_wait_60_frames), fn(&st05::St05_set_state_and_dispatch_f03),
               fn(&st05::St05_set_state_and_dispatch_f03_b), fn(&st05::St05_step_chase_approach),
               fn(&st05::St05_step_chase_retreat), fn(&st05::St05_step_chase_timed_wait),
               fn(&st05::St05_step_actor_brake_forward), fn(&st05::St05_step_actor_brake_reverse),
               fn(&st05::St05_step_timed_actor_fx_and_drop), fn(&st05::St05_step_actor_timed_release_gate),
               fn(&st05::St05_step_actor_halt_then_wait_companion), fn(&st05::St05_step_route_walk_and_swap),
               fn(&st05::St05_step_route_walk), fn(&st05::St05_step_route_walk_with_range_gate),
               fn(&st05::St05_step_route_walk_and_retreat_0), fn(&st05::St05_step_route_walk_and_retreat_0),
               fn(&st05::St05_step_route_walk_and_retreat_2)});
    for (u32 k = 0; k < 3; ++k) {
      // From here on each table is indexed by subtype, but with its own element size: halfwords
      // for the speeds and limits, words for the route bases and colours, bytes for the states and
      // HUD values.
      ps1_store<i16>(kMaxSpeed + 2 * k, kMaxSpeeds[k]);
      ps1_store<i16>(kAccel + 2 * k, 16);
      ps1_store<i16>(kTurnLimit + 2 * k, 128);
      ps1_w32(kRouteBase + 4 * k, kRouteRows + 0x100 * k);
      // Entry 6 of the state table above is the forward brake.
      ps1_w8(kStateAfter1 + k, 6);
      // The HUD value and the colour both grow with the subtype, so the bar test can tell which
      // vehicle a bar belongs to: 40 is vehicle 0's, a colour ending in 31 vehicle 1's.
      ps1_w8(kHudValue + k, 40 + k);
      ps1_w32(kHudColour + 4 * k, 0x00102030 + k);
    }
    // Three pairs of subtypes: 0 with 1, 1 with 2, 0 with 2. Their order matters, since the
    // earlier row wins when two pairs are in range in the same frame.
    kit_bytes(kPairTable, std::array<u8, 6>{0, 1, 1, 2, 0, 2}.data(), 6);
    // The vehicle kind's parameters: drop row 0 (two money pickups), life 4 x 32
    // for every subtype, sight row 0 (no sight: its range is 0).
    ps1_w32(kKindParamTable20, kParamTable);
    ps1_w32(kParamTable + 4 * kVehicleKind, kVehicleParams);
    ps1_w32(kVehicleParams, 0x00000002);
    for (u32 k = 0; k < 3; ++k) ps1_w8(kVehicleParams + 10 + k, 4);

    // One jointed model for both kinds: 14 two-frame clips, joints 0-5.
    std::vector<KitClip> clips(14, KitClip{{{0, 1, 0, 0}, {0, 1, 0, 0xFF}}, {kit_pose({{0, 0, 0}})}});
    // Joints 3 and 5 are the two arms, 40 units to either side of the middle. They must stay
    // apart, or the test that matches each shot to its arm could not tell one from the other.
    const KitAnimData d = kit_anim_data(
        clips, {KitBone{}, {0, 0, 1}, {0, 0, 2}, {0, 0, 3}, {0, 0, 4}, {0, 0, 5}},
        {{0, 0, 0}, {0, -96, 0}, {0, -48, 0}, {-40, -128, 0}, {0, -40, 0}, {40, -128, 0}});
    std::vector<KitModelRow> models;
    // Each kind needs a model row for each of the three subtypes, six rows in all, sharing the
    // same animation data.
    for (u8 v = 0; v < 3; ++v) {
      models.push_back({0x20, kVehicleKind, v, d});
      models.push_back({0x20, kRiderKind, v, d});
    }
    kit_model_table(kStageModelEntryTableAddr, models);

    play_.emplace(5, kNoAreaRoutine);
    play_->message_frames = 0;
    // What the frame loop does around the pools: the display buffer flips,
    // the contact, sphere and shadow queues start empty.
    play_->each_frame = [this] {
      // The pairing pass skips a frame that shows the same display buffer as its last pass, so
      // without this flip it would not run a second time.
      ps1_w8(kScratchDisplayBuffer, ps1_r8(kScratchDisplayBuffer) ^ 1);
      ps1_w32(kContactQueueWriteAddr, kContactQueueAddr);
      ps1_w32(kNearObjectCountAddr, 0);
      ps1_w32(kShadowCountAddr, 0);
      // The test's hook runs last, so what it writes into hit words, signals or positions is what
      // the pools read in the same frame.
      if (before_pools) before_pools();
    };
    // 19000 units from the nearest driving line, z = 1000, and so far outside the riders' fire
    // range. Tests that need the player close move it themselves.
    player_at(5000, 20000);
  }

  // The position is kept as halfwords and as 16.16 fixed point, and both must agree: x = 1000 is
  // also stored as 1000 << 16. A further copy at +0x3E8 gets the same x and z with a height of
  // -100.
  void player_at(i32 x, i32 z) {
    auto& p = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
    p.pos[0] = c_s16(x), p.pos[1] = -1, p.pos[2] = c_s16(z);
    p.pos_fx[0] = c_sll(x, 16), p.pos_fx[1] = -65536, p.pos_fx[2] = c_sll(z, 16);
    ps1_store<i16>(kPlayerRecordAddr + 0x3E8, c_s16(x));
    ps1_store<i16>(kPlayerRecordAddr + 0x3EA, -100);
    ps1_store<i16>(kPlayerRecordAddr + 0x3EC, c_s16(z));
  }

  // The exit of heading d (0-3) from a to b, as the exit choice reads
  // headings: the bearing's quarter.
  static u8 heading(i16 ax, i16 az, i16 bx, i16 bz) {
    ps1_store<i16>(kHeadingA, ax);
    ps1_store<i16>(kHeadingA + 2, 0);
    ps1_store<i16>(kHeadingA + 4, az);
    ps1_store<i16>(kHeadingB, bx);
    ps1_store<i16>(kHeadingB + 2, 0);
    ps1_store<i16>(kHeadingB + 4, bz);
    // A full turn is 4096, so a quarter is 1024. Adding 512 rounds to the nearest quarter: 600
    // gives 1112 >> 10 = 1, and 3600 gives 4, which the mask brings back to 0.
    return static_cast<u8>(((Bearing_between_svec(kHeadingA, kHeadingB) + 512) >> 10) & 3);
  }
  // Route rows of subtype k.
  void rows(u32 k, const std::vector<Junction>& js, i16 box = 600) {
    const Ps1Address base = kRouteRows + 0x100 * k;
    for (u32 i = 0; i < js.size(); ++i) {
      // The index serves both as the row's place and as its id byte, which lets an exit value be
      // compared with the id of the row last left. The rows must fit the subtype's 0x100 block.
      const Ps1Address r = base + 20 * i;
      ps1_w8(r, static_cast<u8>(i));
      ps1_store<i16>(r + 4, js[i].x);
      ps1_store<i16>(r + 6, js[i].z);
      ps1_store<i16>(r + 8, box);
      ps1_store<i16>(r + 10, box);
      kit_bytes(r + 12, js[i].exits.data(), 4);
      ps1_w8(r + 16, js[i].fallback);
    }
  }
  // A line of junctions along x at z, in the order the vehicle meets them
  // from `from` on: the first is row 3 (the start's previous row, which the
  // set-up also names as the row last left), then rows 0, 1, 2, 4.
  void line(u32 k, i16 z, std::vector<i16> xs) {
    // Maps the place along the line to the row index. For x = 0, 2500, 5000, 7500, 10000 row 3
    // lies at 0, row 0 at 2500, row 1 at 5000, row 2 at 7500 and row 4 at 10000. The callers must
    // give two to five points: the arrays hold five, and the start direction reads the second.
    static constexpr u8 kIndex[5] = {3, 0, 1, 2, 4};
    std::vector<Junction> js(5);
    for (u32 i = 0; i < xs.size(); ++i) {
      Junction& j = js[kIndex[i]];
      j.x = xs[i], j.z = z;
      if (i > 0) {
        // Each junction links back to the one before it. The fallback is the same row, so at the
        // far end, where no road leads on, a vehicle is sent back the way it came.
        j.exits[heading(xs[i], z, xs[i - 1], z)] = kIndex[i - 1];
        j.fallback = kIndex[i - 1];
      }
      if (i + 1 < xs.size()) {
        j.exits[heading(xs[i], z, xs[i + 1], z)] = kIndex[i + 1];
        // The first junction has nothing before it, so its fallback is the second one, row 0.
        if (i == 0) j.fallback = kIndex[1];
      }
    }
    rows(k, js);
    ps1_w8(kStartRow + k, 0);
    ps1_w8(kPrevStartRow + k, 3);
    // The vehicle starts at the first junction and drives toward the second, which is the current
    // row 0 set just above.
    ps1_w8(kStartDirection + k, heading(xs[0], z, xs[1], z));
  }
  // A vehicle of subtype k (with the form bits) in its pool slot at (x, z),
  // set up on its first frame.
  Ps1Address vehicle(u32 slot, u8 spawn, i16 x, i16 z, u8 yaw_bits = 0) {
    // The rider exists only after the set-up frame, so the caller has to play one frame before it
    // reads rider_rec.
    const Ps1Address r = kit_place(kPool20, slot, 1, kVehicleKind);
    // The low bits are the subtype 0 to 2 and the upper bits the form: 0x20 stands (mode 6), 0x40
    // is parked (mode 4), 0x80 is counted (mode 5), and none of them drives (mode 1).
    ps1_w8(r + 3, spawn);
    ps1_w8(r + 0x0C, yaw_bits);
    ps1_store<i16>(r + 0x14, x);
    ps1_store<i16>(r + 0x16, -1);
    ps1_store<i16>(r + 0x18, z);
    // The fixed-point position is derived from the halfwords just stored, so the two cannot
    // disagree on the first frame.
    for (u32 i = 0; i < 3; ++i) ps1_store<i32>(r + 0x1C + 4 * i, c_sll(ps1_load<i16>(r + 0x14 + 2 * i), 16));
    return r;
  }
  static Ps1Address rider_rec(Ps1Address v) { return ps1_r32(v + kRider); }
  static u8 state(Ps1Address r) { return ps1_r8(r + 9); }
  static u8 mode(Ps1Address r) { return ps1_r8(r + 8); }
  static i32 x(Ps1Address r) { return ps1_load<i16>(r + 0x14); }
  static bool holds(Ps1Address rider) { return (ps1_r8(rider + 0x0F) & kStHolds) != 0; }
  static bool live(Ps1Address r) { return (ps1_r8(r) & 1) != 0; }
  static bool taken(const ObjectPool& p, Ps1Address r) {
    // Slot 0 is the top bit of the occupancy word, so slot 8 is 0x00800000. This asks the pool
    // whether the slot is reserved, while live() reads the record's own first byte.
    return (ps1_r32(p.occupancy) & (0x80000000u >> ((r - p.first) / p.size))) != 0;
  }

  void play(u32 n) { play_->play(n); }
  // Returns the frames played. The tests take a result above the limit to mean that the condition
  // was not met.
  u32 play_until(const std::function<bool()>& done, u32 limit) { return play_->play_until(done, limit); }

  // Draw n after the seed (0 the first), as psyq_rand gives it.
  static u16 nth_draw(u32 n) {
    u32 v = kSeed;
    // The loop runs n + 1 times because draw 0 is already one step past the seed. The product is
    // meant to wrap at 32 bits, and bits 16 to 30 form the draw, 0 to 32767.
    for (u32 i = 0; i <= n; ++i) v = v * 1103515245u + 12345u;
    return static_cast<u16>((v >> 16) & 0x7FFF);
  }

  std::optional<KitScenePlay> play_;
  std::function<void()> before_pools;
  u32 seed_calls_ = 0;
};

// Three vehicles on two lines: 0 and 1 drive toward each other on one, 2
// alone on the other.
class RouteVehiclesDriving : public RouteVehicles {
 protected:
  void SetUp() override {
    RouteVehicles::SetUp();
    line(0, 1000, {0, 2500, 5000, 7500, 10000});
    line(1, 1000, {10000, 7500, 5000, 2500, 0});
    line(2, -8000, {0, 2500, 5000, 7500, 10000});
    for (u32 k = 0; k < 3; ++k) {
      const Ps1Address rows = kRouteRows + 0x100 * k;
      // Row 3 is at 3 x 20 = 60 bytes, and its x and z are at + 4 and + 6, so the vehicle starts
      // exactly on the first point of its line.
      v_[k] = vehicle(k, static_cast<u8>(k), ps1_load<i16>(rows + 60 + 4), ps1_load<i16>(rows + 60 + 6));
    }
    // The set-up of this frame creates the riders, so their addresses can be read only after it.
    play(1);
    for (u32 k = 0; k < 3; ++k) r_[k] = rider_rec(v_[k]);
  }
  Ps1Address v_[3]{}, r_[3]{};
};

TEST_F(RouteVehiclesDriving, SetUpMakesRidersWithCompanionsAndGivesTheItemToRider1) {
  for (u32 k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    ASSERT_NE(r_[k], 0u);
    EXPECT_EQ(rider_of(k), r_[k]);
    EXPECT_EQ(vehicle_of(k), v_[k]);
    EXPECT_EQ(ps1_r8(r_[k] + 2), kRiderKind);
    EXPECT_EQ(ps1_r32(r_[k] + 0x35C), v_[k]) << "the rider found its vehicle by the id byte";
    EXPECT_NE(ps1_r32(r_[k] + 0x36C), 0u) << "a companion";
    EXPECT_EQ(h(v_[k], 0x6E), 128);
    EXPECT_EQ(ps1_r32(v_[k] + kCounted), 320u);
    EXPECT_EQ(h(v_[k], 0x44), kMaxSpeeds[k] / 2) << "its start, at half the subtype's maximum";
    EXPECT_EQ(mode(v_[k]), 1);
    EXPECT_EQ(state(v_[k]), 5);
    EXPECT_EQ(ps1_r32(v_[k] + kRow), kRouteRows + 0x100 * k);
    EXPECT_EQ(ps1_r32(v_[k] + kPrevRow), kRouteRows + 0x100 * k + 60);
  }
  ASSERT_NE(item(), 0u);
  // Kind 13 is the entry SetUp pointed at item_routine, which is why the item's states reach
  // g_items.
  EXPECT_EQ(ps1_r8(item() + 2), 13);
  EXPECT_EQ(holds(r_[0]), false);
  EXPECT_EQ(holds(r_[1]), true) << "subtype 2 set up after subtype 1";
  EXPECT_EQ(holds(r_[2]), false);
  EXPECT_EQ(ps1_r32(kTurnIndex), 2u) << "the subtype-2 rider's set-up";
  // State 3 is the turn-and-shoot state. The rider whose index is in the turn word starts in it,
  // the other two start in the re-alignment, state 1.
  EXPECT_EQ(state(r_[2]), 3);
  EXPECT_EQ(state(r_[0]), 1);
}

TEST_F(RouteVehiclesDriving, TheyDriveMeetAndPairThenTheRidersHandTheItemOverAndThePairingReArms) {
  const i32 gap0 = x(v_[1]) - x(v_[0]);
  const u32 met = play_until([] { return ps1_r32(kPairBusy) != 0; }, 400);
  ASSERT_LE(met, 400u);
  const i32 gap = x(v_[1]) - x(v_[0]);
  EXPECT_LT(gap, gap0) << "they drove toward each other";
  const i32 dr = x(r_[1]) - x(r_[0]);
  // Both riders are on the line z = 1000, so x alone gives the distance. 0x7FFFFF allows at most
  // 2896 units, since 2896 squared is 8386816 and 2897 squared is already too much.
  EXPECT_LE(static_cast<u32>(dr * dr), 0x7FFFFFu) << "paired within the squared range";
  EXPECT_GT(gap, 2500) << "not before";
  EXPECT_EQ(state(r_[1]), 8) << "the holder";
  EXPECT_EQ(state(r_[0]), 7) << "the receiver";
  EXPECT_EQ(ps1_r8(r_[0] + 0x0D), 1);
  EXPECT_EQ(ps1_r8(r_[1] + 0x0D), 0);
  EXPECT_EQ(state(v_[0]), 10);
  EXPECT_EQ(state(v_[1]), 10);
  EXPECT_EQ(state(v_[2]), 1) << "the third drives on";

  // The pair stands until the hand-over ends (the holder's vehicle may be in
  // its start by then, which does not move either).
  const i32 at0 = x(v_[0]), at1 = x(v_[1]);
  const u32 handed = play_until([&] { return ps1_r32(kPairBusy) == 0; }, 300);
  ASSERT_LE(handed, 300u);
  EXPECT_EQ(x(v_[0]), at0);
  EXPECT_EQ(x(v_[1]), at1);
  EXPECT_TRUE(holds(r_[0])) << "the receiver holds the item";
  EXPECT_FALSE(holds(r_[1])) << "the companion took it from the holder";
  EXPECT_EQ(g_items.calls, (std::vector<std::string>{"item 0", "item 1"}));
  EXPECT_EQ(ps1_r32(kPairDelay), 240u);
  // The pair examination runs again 241 frames after the receiver's end:
  // 240 passes of the delay and the pass that examines. A pass runs only on
  // a display buffer other than the one of the last pass, which was the
  // pairing's: one frame more when the next frame shows that one again.
  const u32 lost = (ps1_r8(kScratchDisplayBuffer) ^ 1u) == ps1_r32(kPairSeenBuffer) ? 1 : 0;
  // A marker that the next examination overwrites with a real squared distance, which shows the
  // frame on which the pass ran again even if it makes no pair.
  ps1_w32(kPairDistances, 0xFFFFFFFF);
  const u32 rearmed = play_until([] { return ps1_r32(kPairDistances) != 0xFFFFFFFFu; }, 400);
  EXPECT_EQ(rearmed, 241u + lost);
  play(40);
  for (u32 k = 0; k < 2; ++k) EXPECT_NE(state(v_[k]), 10) << "both drive on";
}

TEST_F(RouteVehiclesDriving, OneRandomDrawAFrameForEachVehicleAndRiderInWalkOrder) {
  // The walk goes by slot: vehicles 0-2, then their riders 3-5 (the
  // companions draw nothing).
  for (u32 f = 0; f < 40; ++f) {
    // The set-up frame may have drawn already, so the numbering starts from the real count. If 6
    // draws were made before, the vehicles must now hold draws 6, 7, 8 and the riders 9, 10, 11.
    const u32 first = psyq_rand_calls() - seed_calls_;
    play(1);
    ASSERT_EQ(psyq_rand_calls() - seed_calls_ - first, 6u) << "frame " << f;
    for (u32 k = 0; k < 3; ++k) {
      EXPECT_EQ(uh(v_[k], kVehRand), nth_draw(first + k)) << "frame " << f;
      EXPECT_EQ(uh(r_[k], kRiderRand), nth_draw(first + 3 + k)) << "frame " << f;
    }
  }
}

TEST_F(RouteVehiclesDriving, ASpawnIntoTheSharedSlotsReplacesTheirWords) {
  // The busy word and the item word are scene slots 16 and 23.
  list(0, {{16, kActorKind, 0x20, 100, 100}, {23, kPropKind, 0x60, 200, 200}});
  st05::Stg_spawn_list_by_index(0);
  // After a spawn the busy word holds a record address rather than 1, so a reader that takes any
  // nonzero value as busy sees a pair under way.
  EXPECT_EQ(ps1_r32(kPairBusy), slot_rec(16));
  EXPECT_EQ(item(), slot_rec(23));
  EXPECT_EQ(ps1_r8(item() + 2), kPropKind);
}

// Three vehicles that stand (mode 6) on their rows around the player.
class RouteVehiclesStanding : public RouteVehicles {
 protected:
  void SetUp() override {
    RouteVehicles::SetUp();
    // The rows are needed by the set-up, but they lie 3000 or more away from the origin, where the
    // vehicles stand.
    for (u32 k = 0; k < 3; ++k) line(k, static_cast<i16>(-3000 - 1000 * k), {0, 2500, 5000, 7500, 10000});
    player_at(0, 0);
  }
  // The three places are each 500 units from the origin, where the player stands, so all riders
  // have it within fire range. The form bits let the same layout serve the parked and counted
  // tests.
  void stand_up(u8 form = 0x20) {
    static constexpr i16 kAt[3][2] = {{-500, 0}, {500, 0}, {0, 500}};
    for (u32 k = 0; k < 3; ++k) v_[k] = vehicle(k, static_cast<u8>(form | k), kAt[k][0], kAt[k][1]);
    play(1);
    for (u32 k = 0; k < 3; ++k) r_[k] = rider_rec(v_[k]);
  }
  // The riders that fired in the frame just played (their cooldown of 5
  // lowered once by the mode routine).
  std::vector<u32> fired() const {
    std::vector<u32> out;
    for (u32 k = 0; k < 3; ++k)
      if (r_[k] && uh(r_[k], kShotCooldown) == 4) out.push_back(k);
    return out;
  }
  Ps1Address v_[3]{}, r_[3]{};
};

TEST_F(RouteVehiclesStanding, RidersHeldAlertByTheGateShootInTurn) {
  stand_up();
  // The vehicles' gate state keeps their riders alerted while the player
  // stays near.
  for (u32 k = 0; k < 3; ++k) set_state(v_[k], 9);
  std::vector<u32> turns;
  std::vector<std::string> wrong;
  for (u32 f = 0; f < 700 && turns.size() < 5; ++f) {
    // The turn word is read before and after the frame, because a shot may belong to either. With
    // turn 2 ending in the frame, a shot by rider 0 is in order too.
    const u32 before = ps1_r32(kTurnIndex);
    play(1);
    // A turn that ended in this frame's walk lets the next rider fire in it.
    const u32 after = ps1_r32(kTurnIndex);
    for (u32 k : fired()) {
      if (k != before && k != after) wrong.push_back("rider " + std::to_string(k) + " fired in turn " + std::to_string(before));
      // Several shots by the same rider in a row count as one turn, so the list shows only the
      // changes.
      if (turns.empty() || turns.back() != k) turns.push_back(k);
    }
  }
  // The first turn is rider 2's, as the set-up of subtype 2 leaves the turn word at 2. After that
  // it goes round through 0, 1 and 2.
  EXPECT_EQ(turns, (std::vector<u32>{2, 0, 1, 2, 0}));
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  // The next test relies on the same.
  EXPECT_TRUE(wrong.empty()) << wrong.front();
  EXPECT_NE(g_shots.calls.size(), 0u);
  std::set<std::string> arms(g_shots.calls.begin(), g_shots.calls.end());
  // 64 and 65 are the shot subtypes 0x40 and 0x41, one for each arm.
  for (const std::string& a : arms) EXPECT_TRUE(a == "shot 64" || a == "shot 65") << a;
}

// The pose is rebuilt after the state step fires, so each rider's joints 3
// (+0x198) and 5 (+0x1A8) are taken before the pools run: a shot of subtype
// 0x40 starts at joint 3, one of 0x41 at joint 5.
TEST_F(RouteVehiclesStanding, EachShotStartsAtTheJointOfItsArm) {
  stand_up();
  for (u32 k = 0; k < 3; ++k) set_state(v_[k], 9);
  // Indexed by rider, arm and axis. Arm 0 is joint 3 and arm 1 joint 5, whose positions lie 0x10
  // bytes apart.
  std::array<std::array<std::array<i16, 3>, 2>, 3> joints{};
  std::array<u16, 3> cooldown{};
  before_pools = [&] {
    for (u32 k = 0; k < 3; ++k) cooldown[k] = uh(r_[k], kShotCooldown);
    for (u32 k = 0; k < 3; ++k)
      for (u32 a = 0; a < 2; ++a)
        for (u32 i = 0; i < 3; ++i) joints[k][a][i] = ps1_load<i16>(r_[k] + 0x198 + 0x10 * a + 2 * i);
  };
  std::set<u8> arms;
  std::vector<std::string> wrong;
  g_on_shot = [&](Ps1Address s) {
    const u8 sub = ps1_r8(s + 3);
    u32 k = 0;
    // The rider that fired this frame: its shot word names the record and its
    // cooldown has just been set (an earlier shot may have had the same record).
    while (k < 3 && (ps1_r32(r_[k] + kLastShot) != s || cooldown[k] != 0 || uh(r_[k], kShotCooldown) == 0)) ++k;
    // The search ran past the last rider, so nobody's shot word and fresh cooldown fit this
    // record. Leaving here also keeps k = 3 from indexing the joints.
    if (k == 3 || (sub != 0x40 && sub != 0x41)) {
      wrong.push_back("a shot of subtype " + std::to_string(sub) + " without its rider");
      return;
    }
    arms.insert(sub);
    const auto& at = joints[k][sub == 0x40 ? 0 : 1];
    const auto& other = joints[k][sub == 0x40 ? 1 : 0];
    // If the two joints were at the same place, a shot from the wrong arm would pass unnoticed, so
    // that is reported as an error in itself.
    if (at == other) wrong.push_back("rider " + std::to_string(k) + "'s joints 3 and 5 coincide");
    for (u32 i = 0; i < 3; ++i)
      if (ps1_load<i16>(s + 0x14 + 2 * i) != at[i] || ps1_load<i32>(s + 0x1C + 4 * i) != c_sll(at[i], 16))
        wrong.push_back("rider " + std::to_string(k) + "'s shot " + std::to_string(sub) + " axis " +
                        std::to_string(i) + " at " + std::to_string(ps1_load<i16>(s + 0x14 + 2 * i)) +
                        ", its joint at " + std::to_string(at[i]));
  };
  for (u32 f = 0; f < 700 && arms.size() < 2; ++f) play(1);
  // The hook is a global that refers to this test's local variables, so it must be gone before
  // they are.
  g_on_shot = nullptr;
  EXPECT_EQ(arms, (std::set<u8>{0x40, 0x41}));
  EXPECT_TRUE(wrong.empty()) << wrong.front();
}

TEST_F(RouteVehiclesStanding, TheRiderWhoseTurnItIsOutOfRangeAimsWithoutFiringAndStillPassesTheTurnOn) {
  stand_up();
  // Rider 2 only, at a squared distance of exactly 0xC80000 from the player.
  for (u32 k = 0; k < 2; ++k) ps1_w32(kRiderOfSubtype + 4 * k, 0);
  // 2560 squared twice is 13107200 = 0xC80000, more than three times the fire range of 0x400000.
  player_at(x(v_[2]) + 2560, ps1_load<i16>(v_[2] + 0x18) + 2560);
  const u32 ended = play_until([] { return ps1_r32(kTurnIndex) != 2; }, 200);
  EXPECT_LE(ended, 200u);
  // The turn goes from 2 to 0 even though the words of riders 0 and 1 were cleared.
  EXPECT_EQ(ps1_r32(kTurnIndex), 0u);
  EXPECT_TRUE(g_shots.calls.empty());
  EXPECT_EQ(ps1_r32(r_[2] + 0x80), 0xC80000u);
}

// The set-up clears the halfword +0x64; the parked form writes no turn limit
// into the halfword after it.
TEST_F(RouteVehiclesStanding, AParkedVehiclesSetUpLeavesTheHalfwordAfter64) {
  const Ps1Address v = vehicle(0, 0x40, -500, 0);
  // Patterns in both halfwords before the set-up frame: the first must become 0, the second must
  // survive. Zeros here would prove neither.
  ps1_w16(v + 0x64, 0x1234);
  ps1_w16(v + 0x66, 0x5678);
  play(1);
  ASSERT_EQ(mode(v), 4) << "parked";
  EXPECT_EQ(h(v, 0x64), 0);
  EXPECT_EQ(uh(v, 0x66), 0x5678);
}

TEST_F(RouteVehiclesStanding, AParkedVehicleHitToDestructionBurstsDropsItsPickupsAndItsRiderDropsOff) {
  stand_up(0x40);
  const Ps1Address v = v_[0], r = r_[0], comp = ps1_r32(r + 0x36C);
  ASSERT_NE(comp, 0u);
  EXPECT_EQ(uh(r, kRiderFlags) & 0x200, 0x200) << "the spawn value's bit 6";
  EXPECT_EQ(rider_of(0), 0u) << "the parked form has no route and no shared words";
  kit_take_sounds();
  play_->sounds.clear();
  u32 frame = 0;
  // The low part of the word is the damage and the upper bits its source. Life starts at 4 x 32 =
  // 128, so the first hit leaves 28 and the second, 60, takes it below 0.
  std::vector<u32> hits{0x38000000u | 100, 0x08000000u | 60};
  before_pools = [&] {
    if (frame < hits.size()) ps1_w32(v + kVehHit, hits[frame]);
    ++frame;
  };
  play(1);
  EXPECT_EQ(h(v, 0x6E), 28);
  EXPECT_EQ(h(v, 0x15E), 0x7FFF) << "the hit flash";
  EXPECT_EQ(h(r, 0x15E), 0x7FFF) << "the rider flashes with it";
  play(1);
  EXPECT_EQ(state(v), 8) << "destroyed, and its destruction begun";
  EXPECT_EQ(uh(v, kVehFlags) & 6, 4);
  // 160 is the sound of the hit that was survived, 162 that of the destruction.
  EXPECT_EQ(play_->sounds, (std::vector<i32>{160, 162}));
  EXPECT_EQ(ps1_r8(r + kSignal), kSigDestroyed);
  EXPECT_EQ(state(r), 2) << "the rider drops off";
  EXPECT_EQ(state(comp), 15);
  // Both timers of 60 run out on the 61st frame.
  const u32 dropped = play_until([&] { return !live(r); }, 100);
  EXPECT_EQ(dropped, 61u);
  EXPECT_FALSE(live(v));
  EXPECT_EQ(mode(comp), 0) << "the companion goes its own way";
  EXPECT_EQ(ps1_r8(comp + 3), 1);
  EXPECT_EQ(ps1_r8(comp + 4), 1);
  EXPECT_FALSE(taken(kPool20, r)) << "freed with its spawn's bit 6";
  EXPECT_FALSE(taken(kPool20, v)) << "the parked form frees itself";
  const std::vector<std::string> fx = kit_live_effects();
  EXPECT_EQ(std::count_if(fx.begin(), fx.end(), [](const std::string& e) { return e.rfind("128/66 f5", 0) == 0; }), 2)
      << "the rider's burst and the vehicle's";
  EXPECT_EQ(std::count_if(fx.begin(), fx.end(), [](const std::string& e) { return e.rfind("135/", 0) == 0; }), 2)
      << "the drop row's two pickups";
  EXPECT_NE(std::find(play_->sounds.begin(), play_->sounds.end(), 228), play_->sounds.end());
}

TEST_F(RouteVehiclesStanding, AHitWhileTheCompanionIsAwayNeverDestroysTheNextHitAfterItsReturnDoes) {
  stand_up(0x40);
  const Ps1Address v = v_[0], r = r_[0];
  struct Hit {
    u32 word;
    bool away;
    i16 life;
    u8 state;
    i32 sound;
  };
  // The rows run in order on the same vehicle, and each starts from the life the row before it
  // left. 128 - 200 = -72 does not destroy while the companion is away; the hit of 5 after its
  // return leaves -72 as it is and destroys.
  const Hit hits[] = {
      {0x00000050, false, 128, 0, 163},   // no source class: only the sound
      {0x08000000, false, 128, 0, -1},    // no damage: nothing
      {0x08000000 | 200, true, -72, 0, 160},
      {0x08000000 | 5, true, -72, 0, 160},  // life at or below 0 is not lowered again
      {0x08000000 | 5, false, -72, 8, 162},
  };
  for (const Hit& hit : hits) {
    SCOPED_TRACE(hit.word);
    kit_take_sounds();
    play_->sounds.clear();
    // Rewritten for each row, since the hit word and the away signal have to be in place when the
    // pools run, whatever the frame before made of them.
    before_pools = [&] {
      ps1_w32(v + kVehHit, hit.word);
      set_b(r, kSignal, hit.away ? kSigAway : 0);
    };
    play(1);
    EXPECT_EQ(h(v, 0x6E), hit.life);
    EXPECT_EQ(state(v), hit.state);
    EXPECT_EQ(play_->sounds, hit.sound < 0 ? std::vector<i32>{} : std::vector<i32>{hit.sound});
  }
}

TEST_F(RouteVehiclesStanding, TheCountedFormsFirstRunOutRaisesTheFlagsMessage5AndTheBarsOfEveryCountedVehicle) {
  stand_up(0x80);
  for (u32 k = 0; k < 3; ++k) EXPECT_EQ(mode(v_[k]), 5);
  // Another record holds one HUD bar row: the third vehicle's is refused.
  Hud_row_take(0x80100000, 0, 1, 96, 0);
  // Set by hand so that the switch to open combat can be seen to end a pairing under way and to
  // load the delay with 8.
  ps1_w32(kPairBusy, 1);
  u32 frame = 0;
  before_pools = [&] {
    // The counted life starts at 320, so the first 160 leaves 160 and the second brings it to
    // exactly 0, which already counts as run out.
    if (frame++ < 2) ps1_w32(v_[0] + kVehHit, 0x08000000u | 160);
  };
  play(1);
  EXPECT_EQ(ps1_load<i32>(v_[0] + kCounted), 160);
  EXPECT_FALSE(flag(1541));
  for (u32 k = 0; k < 3; ++k) EXPECT_EQ(mode(v_[k]), 5);
  play(1);
  EXPECT_TRUE(flag(1541));
  EXPECT_TRUE(flag(1552));
  EXPECT_EQ(play_->messages, (std::vector<i32>{5}));
  EXPECT_EQ(ps1_r32(kPairBusy), 0u);
  EXPECT_EQ(ps1_r32(kPairDelay), 8u);
  for (u32 k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(mode(v_[k]), 1) << "open combat, hit or not";
    EXPECT_EQ(state(v_[k]), 5);
  }
  // The foreign bar and the two that were granted; the refused one is not counted.
  EXPECT_EQ(ps1_r32(kHudBarsTaken), 3u);
  std::vector<Ps1Address> owners;
  for (u32 row = 2; row <= 4; ++row) owners.push_back(ps1_rec<HudRow>(hud_row_addr(row)).owner);
  EXPECT_EQ(owners, (std::vector<Ps1Address>{0x80100000, v_[0], v_[1]})) << "the third bar refused";
  EXPECT_EQ(ps1_rec<HudRow>(hud_row_addr(3)).offset_y, 40);
  EXPECT_EQ(ps1_rec<HudRow>(hud_row_addr(4)).colour, 0x00102031u);
  // The flag is shared: a vehicle set up afterwards in the counted form
  // switches on its first call.
  const Ps1Address late = vehicle(8, 0x80, 0, -500);
  play(1);
  EXPECT_EQ(mode(late), 1);
}

TEST_F(RouteVehiclesStanding, PoolFullCases) {
  // No record for the rider: the vehicle frees itself and its frame ends.
  {
    // Slot 0 stays free for the vehicle itself, so the first record it asks for, the rider's, is
    // refused.
    for (u32 s = 1; s < kPool20.slots; ++s) kit_place(kPool20, s, 1, kActorKind);
    ps1_w32(kVehModeTable + 4, kModeStandIn);
    const Ps1Address v = vehicle(0, 0, 0, -500);
    const u32 before = psyq_rand_calls();
    play(1);
    EXPECT_EQ(psyq_rand_calls(), before) << "no frame step after the set-up";
    EXPECT_TRUE(g_modes.calls.empty());
    EXPECT_FALSE(taken(kPool20, v));
  }
}

TEST_F(RouteVehiclesStanding, WithoutARecordForTheCompanionTheRiderHoldsNone) {
  // The riders' slots keep an old companion word; slots 6-15 are taken.
  for (u32 s = 3; s < 6; ++s) ps1_w32(kPool20.first + s * kPool20.size + 0x36C, kPool20.first);
  // Slots 3 to 5 stay free for the riders, and everything after them is taken, so only the
  // companions go without a record.
  for (u32 s = 6; s < kPool20.slots; ++s) kit_place(kPool20, s, 1, kActorKind);
  stand_up();
  for (u32 k = 0; k < 3; ++k) {
    ASSERT_NE(r_[k], 0u);
    EXPECT_EQ(ps1_r32(r_[k] + 0x36C), 0u);
  }
  play(30);
  EXPECT_EQ(ps1_r8(kPool20.first + 6 * kPool20.size + 9), 0) << "no record taken for a companion's states";
}

TEST_F(RouteVehiclesStanding, TheItemGoesToRider1OnlyWhenSubtype2IsSetUpAfterIt) {
  static constexpr i16 kAt[3][2] = {{-500, 0}, {500, 0}, {0, 500}};
  // Slot order: subtype 2 first.
  for (u32 k = 0; k < 3; ++k) v_[k] = vehicle(2 - k, static_cast<u8>(0x20 | k), kAt[k][0], kAt[k][1]);
  play(1);
  ASSERT_NE(item(), 0u);
  for (u32 k = 0; k < 3; ++k) EXPECT_FALSE(holds(rider_rec(v_[k]))) << k;
}

TEST_F(RouteVehiclesStanding, WithTheObjectPoolFullThereIsNoItemAndFiringGoesOnWithoutShots) {
  // The item and the shots both come from this pool, so filling it refuses both while the riders
  // and companions still get theirs.
  for (u32 s = 0; s < kPool60.slots; ++s) kit_place(kPool60, s, 1, kPropKind);
  stand_up();
  EXPECT_EQ(item(), 0u) << "no record for the item";
  for (u32 k = 0; k < 3; ++k) EXPECT_FALSE(holds(r_[k]));
  for (u32 k = 0; k < 3; ++k) set_state(v_[k], 9);
  kit_take_sounds();
  play_->sounds.clear();
  const u32 ended = play_until([] { return ps1_r32(kTurnIndex) != 2; }, 200);
  EXPECT_LE(ended, 200u) << "the turn still ends";
  EXPECT_EQ(uh(r_[2], kShotCooldown), 0) << "no cooldown without a shot";
  EXPECT_EQ(ps1_r32(r_[2] + kLastShot), 0u);
  EXPECT_EQ(std::count(play_->sounds.begin(), play_->sounds.end(), 227), 0);
}

// Two riders placed by hand (not riding) for the pairing pass.
class RouteVehiclesPairing : public RouteVehiclesStanding {
 protected:
  void SetUp() override {
    RouteVehiclesStanding::SetUp();
    stand_up();
    // Mode 1 is the paired mode, in which the vehicles take part in the pairing. Clearing the
    // riding bit keeps a rider where place() puts it rather than on its vehicle.
    for (u32 k = 0; k < 3; ++k) {
      set_b(v_[k], kRecMode, 1);
      set_state(v_[k], 0);
      and_h(r_[k], kRiderFlags, ~0x20u);
    }
    // Out of range of the other two, so that by default only riders 0 and 1 can pair.
    place(r_[2], 20000, 20000);
  }
  static void place(Ps1Address r, i16 px, i16 pz) {
    set_h(r, 0x14, px);
    set_h(r, 0x18, pz);
  }
};

TEST_F(RouteVehiclesPairing, APairNeedsTheRangeTheItemAndNoTurnThrowOrDestruction) {
  struct Case {
    const char* name;
    i16 dx, dz;
    bool holds_a, holds_b;
    u8 sig_a, sig_b;
    bool pairs;
  };
  // The range is strict: 2048 squared twice is 0x800000 and does not pair, while 2048 and 2047
  // give 8384513 and do. Exactly one rider of the pair has to hold the item in the rows that pair.
  const Case cases[] = {
      {"squared distance 0x800000", 2048, 2048, false, true, 0, 0, false},
      {"just inside", 2048, 2047, false, true, 0, 0, true},
      {"the other one holds", 100, 0, true, false, 0, 0, true},
      {"neither holds the item", 100, 0, false, false, 0, 0, false},
      {"vehicle turning", 100, 0, false, true, kSigTurning, 0, false},
      {"throw under way", 100, 0, false, true, 0, kSigThrow, false},
      {"vehicle destroyed", 100, 0, false, true, kSigDestroyed, 0, false},
      {"alerted does not block", 100, 0, false, true, kSigAlerted, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A case that paired leaves the busy word, the states and the item bit behind, so all of them
    // are put back before the next one.
    ps1_w32(kPairBusy, 0);
    ps1_w32(kPairDelay, 0);
    for (u32 k = 0; k < 2; ++k) {
      set_state(v_[k], 0);
      set_state(r_[k], 0);
      set_b(r_[k], kStatus, (k == 0 ? c.holds_a : c.holds_b) ? kStHolds : 0);
    }
    before_pools = [&] {
      place(r_[0], 1000, 1000);
      place(r_[1], c_s16(1000 + c.dx), c_s16(1000 + c.dz));
      set_b(r_[0], kSignal, c.sig_a);
      set_b(r_[1], kSignal, c.sig_b);
    };
    play(1);
    const i32 dx = c.dx, dz = c.dz;
    // The squared distance of the first pair is written even when the pair is then refused.
    EXPECT_EQ(ps1_r32(kPairDistances), static_cast<u32>(dx * dx + dz * dz));
    EXPECT_EQ(ps1_r32(kPairBusy), c.pairs ? 1u : 0u);
    if (!c.pairs) continue;
    const u32 holder = c.holds_a ? 0 : 1;
    EXPECT_EQ(state(r_[holder]), 8);
    EXPECT_EQ(state(r_[1 - holder]), 7);
    // The holder is marked away as well as paired, because its companion is about to leave with
    // the item.
    EXPECT_EQ(ps1_r8(r_[holder] + kSignal) & (kSigPaired | kSigAway), kSigPaired | kSigAway);
    EXPECT_EQ(state(v_[0]), 10);
    EXPECT_EQ(state(v_[1]), 10);
    EXPECT_EQ(state(v_[2]), 0);
  }
}

TEST_F(RouteVehiclesPairing, ADelayHoldsThePassAndOnlyOnePairIsMadeAFrame) {
  set_b(r_[1], kStatus, kStHolds);
  ps1_w32(kPairDelay, 3);
  // Rider 1 is 100 from rider 0 and about 141 from rider 2, so two rows of the pair table fit and
  // the order alone decides.
  before_pools = [&] {
    place(r_[0], 1000, 1000);
    place(r_[1], 1100, 1000);
    place(r_[2], 1000, 1100);
  };
  const u32 paired = play_until([] { return ps1_r32(kPairBusy) != 0; }, 10);
  EXPECT_EQ(paired, 4u) << "three frames of delay, then the pass";
  EXPECT_EQ(state(r_[1]), 8);
  EXPECT_EQ(state(r_[0]), 7) << "the first row of the pair table";
  EXPECT_NE(state(r_[2]), 7);
}

TEST_F(RouteVehiclesStanding, TheReAlignmentEndsOnTheCarriersHeadingAfter33Frames) {
  stand_up();
  const Ps1Address r = r_[0];
  for (u32 k = 0; k < 3; ++k) {
    set_state(r_[k], 1);
    set_b(r_[k], kSignal, 0);
    set_b(r_[k], kStatus, 0);
  }
  // Off by 700 at the start, so the turn takes all of its frames and the heading must match
  // exactly on the 33rd, not before.
  set_yaw(r, yaw(v_[0]) + 700);
  play(32);
  EXPECT_NE(yaw(r), yaw(v_[0]));
  play(1);
  EXPECT_EQ(yaw(r), yaw(v_[0]));
  play(5);
  EXPECT_EQ(state(r), 1) << "not finished while nothing alerts it";
}

TEST_F(RouteVehiclesStanding, TheCarriersCuesFaceThePlayerThenGestureOnTwoFramesEachThenSwitchToChase) {
  for (u32 k = 0; k < 3; ++k) {
    static constexpr i16 kAt[3][2] = {{-500, 0}, {500, 0}, {0, 500}};
    v_[k] = vehicle(k, static_cast<u8>(0x20 | k), kAt[k][0], kAt[k][1]);
    // Set before the set-up frame, this bit makes the rider start in the attack mode, state 4,
    // waiting for the vehicle's cues.
    ps1_w8(v_[k] + 0x0F, 0x04);
  }
  play(1);
  const Ps1Address v = v_[0], r = rider_rec(v);
  EXPECT_EQ(mode(r), 5);
  EXPECT_EQ(state(r), 4);
  play_->byte_field("state", r + 9);
  play_->byte_field("mode", r + 8);
  play(3);
  play_->sounds.clear();
  // The vehicle's cue bits: 0x08 turns the rider to the player, 0x10 asks for a gesture, 0x20
  // sends it to the chase mode. They are added to the byte, so the start bit 0x04 stays set.
  auto cue = [&](u8 bit) { ps1_w8(v + 0x0F, ps1_r8(v + 0x0F) | bit); };
  cue(0x08);
  // The frames that played the start sounds.
  std::vector<u32> starts;
  for (u32 f = 1; f <= 40 && state(r) == 4; ++f) {
    // Cleared for each frame so that the comparison sees the sounds of that frame alone.
    play_->sounds.clear();
    play(1);
    if (play_->sounds == std::vector<i32>{225, 226}) starts.push_back(f);
  }
  EXPECT_EQ(starts, (std::vector<u32>{1, 2}));
  EXPECT_EQ(state(r), 5) << "faced the player";
  play_->sounds.clear();
  cue(0x10);
  play(3);
  EXPECT_EQ(std::count(play_->sounds.begin(), play_->sounds.end(), 223), 2);
  // The same cue bit a second time gives the other gesture, sound 224 instead of 223.
  cue(0x10);
  play(1);
  EXPECT_EQ(std::count(play_->sounds.begin(), play_->sounds.end(), 224), 1);
  EXPECT_EQ(ps1_r8(r + 0x0A), 4);
  play(9);
  EXPECT_EQ(ps1_r8(r + 0x0A), 0) << "back to waiting for a cue";
  cue(0x20);
  play(1);
  EXPECT_EQ(mode(r), 1);
  EXPECT_EQ(state(r), 3) << "mode 1 state 3 in one write; the chase mode's own steps begin the next frame";
  EXPECT_EQ(ps1_r8(r + 0x0A), 0);
}

// The companion throw of the tracking-fire state, called as its state
// routine with the rider's distances and positions written by hand.
class RouteVehiclesThrow : public RouteVehiclesStanding {
 public:
  void SetUp() override {
    RouteVehiclesStanding::SetUp();
    stand_up();
    r = r_[0];
    comp = ps1_r32(r + 0x36C);
    // State 6 is the tracking fire. Its timer and the shot cooldown are set to 1000, well beyond
    // the few calls a test makes, so neither interferes with the throw.
    set_state(r, 6);
    set_b(r, kRecStep, 3);
    set_h(r, kRiderTimer, 1000);
    set_h(r, kShotCooldown, 1000);  // no shots in the way
    set_h(r, kThrowCooldown, 0);
    // The player 800 behind the vehicle: outside 1536 of its heading.
    behind_ = false;
    // The vehicle's heading is not assumed: the four sides are tried until one falls outside the
    // window. If none does, behind_ stays false and the tests stop at their first check.
    for (const auto& at : {std::pair{800, 0}, {0, 800}, {-800, 0}, {0, -800}}) {
      player_at(x(r) + at.first, ps1_load<i16>(r + 0x18) + at.second);
      if (!Bearing_in_opposed_windows_vec(r + 0x1C, yaw(v_[0]), 1536, kPlayerRecordAddr + 0x1C, 0, 2048)) {
        behind_ = true;
        break;
      }
    }
    // The state routine is called alone, so the squared distance is written by hand. 640000 is
    // well inside the throw's range, which the refusal test exceeds with 0x200001.
    ps1_w32(r + 0x80, 800 * 800);
  }
  void call(u32 n = 1) {
    for (u32 i = 0; i < n; ++i) st05::Stg_step_tracking_fire(r);
  }
  u8 sub() const { return ps1_r8(r + 0x0B); }
  // The player moved to the other side of the rider.
  void player_ahead() {
    // Mirrors the player through the rider: with the rider at x = 100 and the player at 900 the
    // new x is 2 x 100 - 900 = -700.
    const i32 px = ps1_load<i16>(kPlayerRecordAddr + 0x14), pz = ps1_load<i16>(kPlayerRecordAddr + 0x18);
    player_at(2 * x(r) - px, 2 * ps1_load<i16>(r + 0x18) - pz);
  }
  // Public because the refusal cases reach the members through a RouteVehiclesThrow reference,
  // which protected access from the derived test class would not allow.
  Ps1Address r = 0, comp = 0;
  bool behind_ = false;
};

TEST_F(RouteVehiclesThrow, TheThrowRaisesTheCompanionWaitsForItsEndAndCoolsDownFor89) {
  ASSERT_TRUE(behind_);
  kit_take_sounds();
  call();
  EXPECT_EQ(ps1_r8(r + kSignal) & 0x88, 0x88);
  EXPECT_EQ(ps1_r8(r + 0xAC), 1);
  EXPECT_EQ(kit_take_sounds(), (std::vector<i32>{223}));
  EXPECT_EQ(h(comp, 0x16), h(r, 0x182) - 208);
  call(6);
  EXPECT_EQ(sub(), 2);
  call();
  EXPECT_EQ(sub(), 3);
  EXPECT_EQ(state(comp), 17) << "thrown at the player";
  call(3);
  EXPECT_EQ(sub(), 3) << "waiting for the companion";
  // The pools do not run here, so the companion's own routine cannot report its end and the test
  // writes the byte for it.
  ps1_w8(comp + 0x0D, 1);
  call();
  EXPECT_EQ(sub(), 4);
  EXPECT_EQ(ps1_r8(r + 0xAC), 2);
  call(8);
  EXPECT_EQ(sub(), 0);
  EXPECT_EQ(ps1_r8(r + kSignal) & 0x88, 0);
  EXPECT_EQ(uh(r, kThrowCooldown), 89);
}

TEST_F(RouteVehiclesThrow, TheThrowIsRefused) {
  ASSERT_TRUE(behind_);
  struct Case {
    const char* name;
    std::function<void(RouteVehiclesThrow&)> set;
    // The cooldown drops by one on each call, so 89 is 84 after the five calls; in the other rows
    // it stays at 0.
    u16 cooldown_after;
  };
  const Case cases[] = {
      {"holding the item", [](RouteVehiclesThrow& t) { or_b(t.r, kStatus, kStHolds); }, 0},
      {"freed on drop-off", [](RouteVehiclesThrow& t) { or_h(t.r, kRiderFlags, 0x200); }, 0},
      {"cooling down", [](RouteVehiclesThrow& t) { set_h(t.r, kThrowCooldown, 89); }, 84},
      {"the player too far", [](RouteVehiclesThrow& t) { ps1_w32(t.r + 0x80, 0x200001); }, 0},
      {"the player ahead", [](RouteVehiclesThrow& t) { t.player_ahead(); }, 0},
      {"no companion", [](RouteVehiclesThrow& t) { ps1_w32(t.r + 0x36C, 0); }, 0},
  };
  // Each case changes one of these. They are saved here and written back after it, so that a
  // refusal has a single cause.
  const u8 status = ps1_r8(r + kStatus);
  const u16 flags = uh(r, kRiderFlags);
  const PlayerRecord player = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.set(*this);
    call(5);
    EXPECT_EQ(ps1_r8(r + kSignal) & 0x88, 0);
    EXPECT_EQ(sub(), 0);
    EXPECT_EQ(state(comp), 0);
    EXPECT_EQ(uh(r, kThrowCooldown), c.cooldown_after);
    set_b(r, kStatus, status);
    set_h(r, kRiderFlags, flags);
    set_h(r, kThrowCooldown, 0);
    ps1_w32(r + 0x80, 800 * 800);
    ps1_rec<PlayerRecord>(kPlayerRecordAddr) = player;
    ps1_w32(r + 0x36C, comp);
  }
}

TEST_F(RouteVehiclesDriving, WithoutACompanionTheHolderHandsTheItemOverAlone) {
  // Riders made with the companion pool full.
  for (u32 k = 0; k < 3; ++k) {
    // The riders were set up with companions, and clearing the word now has the hand-over run as
    // if there were none.
    ps1_w32(r_[k] + 0x36C, 0);
  }
  const u32 met = play_until([] { return ps1_r32(kPairBusy) != 0; }, 400);
  ASSERT_LE(met, 400u);
  const u32 handed = play_until([] { return ps1_r32(kPairBusy) == 0; }, 100);
  EXPECT_LE(handed, 30u) << "the holder's wait on the companion is taken as done";
  EXPECT_TRUE(holds(r_[0]));
}

// The driving states and exit choices called one by one on a vehicle put
// at (0, 0) on junction rows written by hand.
class RouteVehiclesGrid : public RouteVehiclesStanding {
 protected:
  void SetUp() override {
    RouteVehiclesStanding::SetUp();
    stand_up();
  }
  static Ps1Address row_at(u32 k, u32 index) { return kRouteRows + 0x100 * k + 20 * index; }
  // Row `index` of subtype k's rows.
  static Ps1Address junction(u32 k, u32 index, i16 px, i16 pz, std::array<u8, 4> exits = {0xFF, 0xFF, 0xFF, 0xFF},
                             u8 fallback = 0xFF, i16 box = 600) {
    const Ps1Address r = row_at(k, index);
    // As in rows(), the id equals the index, so an exit value names a row here directly.
    ps1_w8(r, static_cast<u8>(index));
    ps1_store<i16>(r + 4, px);
    ps1_store<i16>(r + 6, pz);
    ps1_store<i16>(r + 8, box);
    ps1_store<i16>(r + 10, box);
    kit_bytes(r + 12, exits.data(), 4);
    ps1_w8(r + 16, fallback);
    return r;
  }
  // Vehicle k at (x, z) heading `yaw`, its current row `cur`, previous `prev`.
  Ps1Address put(u32 k, i16 px, i16 pz, Ps1Address cur, Ps1Address prev = 0, i32 heading = 0) {
    const Ps1Address v = v_[k];
    set_h(v, 0x14, px);
    set_h(v, 0x18, pz);
    ps1_store<i32>(v + 0x1C, c_sll(px, 16));
    ps1_store<i32>(v + 0x24, c_sll(pz, 16));
    set_yaw(v, heading);
    ps1_w32(v + kRow, cur);
    ps1_w32(v + kPrevRow, prev);
    // Without a current row the target keeps its old value.
    if (cur) {
      set_h(v, kTarget, h(cur, 4));
      set_h(v, kTarget + 4, h(cur, 6));
    }
    // An id that no row here uses, so no exit is ruled out as the row last left unless a test sets
    // one. Such settings have to come after put().
    set_b(v, kRowLeft, 0xEE);
    set_h(v, kBlocked, 0);
    // The halfword write clears the step and the sub-step together, so a test that needs a
    // sub-step sets it after this call.
    ps1_w16(v + kRecStep, 0);
    set_b(rider_rec(v), kSignal, 0);
    return v;
  }
  // The player 3000 away from (0, 0) in quarter q of the bearing.
  void player_in_quarter(u32 q) {
    // Tries the four axis directions and keeps the one whose quarter is q, so the tests need not
    // know which axis a heading number stands for.
    for (const auto& at : {std::pair{3000, 0}, {0, 3000}, {-3000, 0}, {0, -3000}})
      if (heading(0, 0, static_cast<i16>(at.first), static_cast<i16>(at.second)) == q) player_at(at.first, at.second);
  }
};

TEST_F(RouteVehiclesGrid, TheExitChoiceBySubtype) {
  struct Case {
    const char* name;
    u32 subtype;
    std::array<u8, 4> exits;
    u8 row_left;
    u16 blocked;
    u32 player_quarter;
    u16 rand;
    i32 exit;
  };
  // An exit drops out if it is 0xFF, leads to the row last left or is blocked (0x4000 is exit 1).
  // The draw then picks among the rest by remainder: low bits 3 over two exits give 1, the second.
  // 4 means that no exit is left.
  const Case cases[] = {
      {"subtype 1 takes the exit toward the player", 1, {1, 2, 3, 0xFF}, 0xEE, 0, 1, 3, 1},
      {"subtype 1 with that exit the row last left", 1, {1, 2, 3, 0xFF}, 2, 0, 1, 1, 2},
      {"subtype 1 with that exit blocked", 1, {1, 2, 3, 0xFF}, 0xEE, 0x4000, 1, 0, 0},
      {"subtype 0 never toward the player", 0, {1, 2, 3, 0xFF}, 0xEE, 0, 1, 1, 2},
      {"subtype 0 never toward the player, other pick", 0, {1, 2, 3, 0xFF}, 0xEE, 0, 1, 0, 0},
      {"subtype 0 toward the player when it is the only one", 0, {0xFF, 2, 0xFF, 0xFF}, 0xEE, 0, 1, 3, 1},
      {"subtype 2: low bits 3 over two exits take the second", 2, {1, 0xFF, 3, 0xFF}, 0xEE, 0, 0, 3, 2},
      {"subtype 2: low bits 2 over two exits take the first", 2, {1, 0xFF, 3, 0xFF}, 0xEE, 0, 0, 0x7FFE, 0},
      {"subtype 2: blocked and row-left exits are skipped", 2, {1, 2, 3, 4}, 3, 0x4000, 0, 1, 3},
      {"no usable exit", 2, {0xFF, 2, 0xFF, 0xFF}, 2, 0, 0, 0, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Ps1Address v = v_[c.subtype];
    put(c.subtype, 0, 0, junction(c.subtype, 5, 0, 0, c.exits));
    set_b(v, kRowLeft, c.row_left);
    // Has to follow put(), which clears the mask.
    set_h(v, kBlocked, c.blocked);
    set_h(v, kVehRand, c.rand);
    player_in_quarter(c.player_quarter);
    EXPECT_EQ(st05::St05_select_actor_exit_direction(v), c.exit);
    EXPECT_EQ(uh(v, kBlocked), 0) << "every choice clears the blocked mask";
  }
}

TEST_F(RouteVehiclesGrid, TheStartingMarksCountInThePickButNotInTheCount) {
  // Marks 1, 0, 0, 0: exit 0 is marked though it has no row.
  kit_bytes(kExitMarks, std::array<u8, 4>{1, 0, 0, 0}.data(), 4);
  const Ps1Address v = v_[2];
  // Two exits have rows, so the draw is taken modulo 2, but it is counted over the marked ones 0,
  // 1 and 2. Draws 0 and 2 land on exit 0, which has no row, draws 1 and 3 on exit 1, and exit 2
  // is not reached.
  for (const auto& [rand, exit] : {std::pair<u16, i32>{0, 0}, {1, 1}, {2, 0}, {3, 1}}) {
    SCOPED_TRACE(rand);
    put(2, 0, 0, junction(2, 5, 0, 0, {0xFF, 2, 3, 0xFF}));
    set_h(v, kVehRand, rand);
    EXPECT_EQ(st05::St05_select_actor_exit_direction(v), exit);
  }
}

TEST_F(RouteVehiclesGrid, TheSideExitChoiceIgnoresTheBlockedMaskAndTheRowLastLeft) {
  struct Case {
    u8 direction;
    std::array<u8, 4> exits;
    u16 rand;
    i32 exit;
  };
  // For directions 0 and 2 the side exits are 1 and 3. The third row has both and still gives 4:
  // its exit in the vehicle's own direction is 0xFF, unlike in the rows that return a side.
  const Case cases[] = {
      {0, {1, 2, 0xFF, 3}, 0, 1},     {0, {1, 2, 0xFF, 3}, 1, 3},    {0, {0xFF, 2, 0xFF, 3}, 0, 4},
      {0, {1, 0xFF, 5, 0xFF}, 0, 4},  {2, {0xFF, 2, 5, 0xFF}, 3, 1},
  };
  const Ps1Address v = v_[0];
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "direction " << int(c.direction) << " rand " << c.rand);
    put(0, 0, 0, junction(0, 5, 0, 0, c.exits));
    set_b(v, kDirection, c.direction);
    set_b(v, kRowLeft, 2);
    // All four exits are blocked and exit 1's row is the one last left, yet exit 1 is still chosen
    // and the mask comes back unchanged.
    set_h(v, kBlocked, 0xF000);
    set_h(v, kVehRand, c.rand);
    EXPECT_EQ(st05::St05_select_adjacent_route_exit(v), c.exit);
    EXPECT_EQ(uh(v, kBlocked), 0xF000);
  }
}

TEST_F(RouteVehiclesGrid, TurningBackSwapsTheRowsAndReversesTheDirection) {
  const Ps1Address a = junction(0, 7, 100, 200), c = junction(0, 9, 300, 400);
  const Ps1Address v = put(0, 0, 0, a, c);
  // Reversing adds half a turn: (3 + 2) & 3 = 1.
  set_b(v, kDirection, 3);
  EXPECT_EQ(st05::St05_swap_route_descriptors(v), 1);
  EXPECT_EQ(ps1_r32(v + kRow), c);
  EXPECT_EQ(ps1_r32(v + kPrevRow), a);
  EXPECT_EQ(b(v, kRowLeft), 7);
  EXPECT_EQ(b(v, kDirection), 1);
  EXPECT_EQ(h(v, kTarget), 300);
  EXPECT_EQ(h(v, kTarget + 2), 0);
  EXPECT_EQ(h(v, kTarget + 4), 400);
}

TEST_F(RouteVehiclesGrid, ApproachAndBackOffSlowOnlyToHalfOfSubtype0sMaximumForEverySubtype) {
  for (u32 k = 0; k < 3; ++k)
    for (const bool back : {false, true}) {
      SCOPED_TRACE(testing::Message() << "subtype " << k << (back ? " backing off" : " approaching"));
      const Ps1Address v = put(k, 0, 0, junction(k, 5, 0, -4000), junction(k, 6, 0, 6000));
      set_h(v, 0x44, kMaxSpeeds[k]);
      set_h(v, 0x4C, 16);
      // The fastest subtype needs (384 - 128) / 16 = 16 calls to slow down, so 30 are enough for
      // each of them.
      for (u32 i = 0; i < 30; ++i) back ? st05::St05_step_chase_retreat(v) : st05::St05_step_chase_approach(v);
      EXPECT_EQ(h(v, 0x44), kMaxSpeeds[0] / 2);
      EXPECT_EQ(b(v, kRecStep), 1) << "still outside the box";
      EXPECT_NE(ps1_load<i32>(v + 0x1C) | ps1_load<i32>(v + 0x24), 0) << "it moved";
      EXPECT_EQ((uh(v, kVehFlags) & kVfReverse) != 0, back);
    }
}

TEST_F(RouteVehiclesGrid, InsideTheBoxTheApproachTurnsOntoTheTargetAndFinishes) {
  // The vehicle stands in the middle of the previous row's box while the target is 3000 away, so
  // the approach is already in its turning part.
  const Ps1Address v = put(0, 0, 0, junction(0, 5, 3000, 0), junction(0, 6, 0, 0));
  set_b(rider_rec(v), kSignal, kSigTurning);
  u32 n = 0;
  while (!(uh(v, kVehFlags) & kVfDone) && n < 100) {
    st05::St05_step_chase_approach(v);
    ++n;
  }
  EXPECT_LT(n, 100u);
  EXPECT_EQ(func_80031BEC(v + 0x14, v + kTarget, yaw(v), 2048), 0) << "facing the target";
  EXPECT_EQ(ps1_r8(rider_rec(v) + kSignal) & kSigTurning, 0);
}

TEST_F(RouteVehiclesGrid, AJunctionIsReachedWithinASquaredDistanceOf0x1FFFFF) {
  for (const i16 dz : {1024, 1023}) {
    SCOPED_TRACE(dz);
    junction(1, 6, 0, 0);
    // 1024 squared twice is 0x200000, one too many, while 1024 and 1023 give 2095105 and count as
    // reached. All four exits lead to row 6, so the choice of exit does not affect the result.
    const Ps1Address cur = junction(1, 5, 1024, dz, {6, 6, 6, 6});
    const Ps1Address v = put(1, 0, 0, cur, junction(1, 4, -3000, 0));
    set_b(v, kRecSubStep, 1);
    set_h(v, 0x4C, 16);
    st05::St05_step_route_walk(v);
    const bool reached = dz == 1023;
    EXPECT_EQ(ps1_r32(v + kPrevRow), reached ? cur : row_at(1, 4));
    EXPECT_EQ(ps1_r32(v + kRow), reached ? row_at(1, 6) : cur);
    if (reached) EXPECT_EQ(b(v, kRowLeft), 5);
  }
}

TEST_F(RouteVehiclesGrid, WithNoUsableExitTheWalkTakesTheRowsFallbackInDirection0) {
  junction(0, 8, 500, 500);
  // The one exit leads to row 4, which is the row last left, so nothing is usable and the
  // fallback, row 8, is taken.
  const Ps1Address cur = junction(0, 5, 0, 0, {0xFF, 0xFF, 4, 0xFF}, 8);
  const Ps1Address v = put(0, 0, 0, cur, junction(0, 4, 0, 3000));
  set_b(v, kRowLeft, 4);
  set_b(v, kDirection, 2);
  set_b(v, kRecSubStep, 1);
  st05::St05_step_route_walk(v);
  EXPECT_EQ(ps1_r32(v + kRow), row_at(0, 8));
  EXPECT_EQ(b(v, kDirection), 0);
  EXPECT_EQ(state(v), 3) << "a change of direction: the approach";
  EXPECT_EQ(ps1_r8(rider_rec(v) + kSignal) & kSigTurning, kSigTurning);
}

TEST_F(RouteVehiclesGrid, TheSpottingWalksTurnBackOrStopUnlessTheHoldRuns) {
  struct Case {
    const char* name;
    i32 (*walk)(Ps1Address);
    u16 hold;
    u32 distance;
    bool met, swapped;
  };
  // The first two rows differ in the hold alone. The range gate stops at 0x120000, about 1086
  // units, and not at 0x120002; it does not swap the rows, which only the first walk does.
  const Case cases[] = {
      {"turns back", &st05::St05_step_route_walk_and_swap, 0, 0x800000, true, true},
      {"held", &st05::St05_step_route_walk_and_swap, 5, 0x800000, false, false},
      {"stops close by", &st05::St05_step_route_walk_with_range_gate, 0, 0x120000, true, false},
      {"not close enough", &st05::St05_step_route_walk_with_range_gate, 0, 0x120002, false, false},
      {"the plain walk ignores it", &st05::St05_step_route_walk, 0, 0x10, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Ps1Address cur = junction(0, 5, 0, 5000), prev = junction(0, 4, 0, -5000);
    const Ps1Address v = put(0, 0, 0, cur, prev);
    set_b(v, kRecSubStep, 1);
    set_h(v, kHold, c.hold);
    // Writing the whole halfword also clears the done and met-ahead bits, so each case starts
    // without them.
    set_h(v, kVehFlags, kVfSpotted | kVfHits);
    ps1_w32(v + 0x80, c.distance);
    c.walk(v);
    EXPECT_EQ((uh(v, kVehFlags) & (kVfDone | kVfMetAhead)) != 0, c.met);
    EXPECT_EQ(ps1_r32(v + kRow), c.swapped ? prev : cur);
  }
}

TEST_F(RouteVehiclesGrid, TheReverseWalksSideRoadRunEndsBeyondASquaredDistanceOf0x200000) {
  for (const i16 dz : {1024, 1025}) {
    SCOPED_TRACE(dz);
    // The distance is taken to the previous row. 1024 squared twice is exactly 0x200000 and the
    // run goes on; with 1025 it is 2099201 and the run ends.
    const Ps1Address v = put(0, 0, 0, junction(0, 5, 0, -5000), junction(0, 4, 1024, dz));
    set_b(v, kRecSubStep, 3);
    set_h(v, 0x44, 100);
    set_h(v, 0x4C, 16);
    // put() sets both coordinates to 0, so this starts at 0, and a move along one axis makes it
    // differ.
    const i32 z0 = ps1_load<i32>(v + 0x1C) ^ ps1_load<i32>(v + 0x24);
    st05::St05_step_route_walk_and_retreat_0(v);
    const bool stopped = dz == 1025;
    EXPECT_EQ(b(v, kRecSubStep), stopped ? 4 : 3);
    EXPECT_EQ(h(v, 0x44), stopped ? 0 : 116);
    EXPECT_EQ((ps1_load<i32>(v + 0x1C) ^ ps1_load<i32>(v + 0x24)) == z0, stopped) << "no move on the stop";
    if (!stopped) continue;
    // Then 10 frames standing, the turn back and the 120-frame hold.
    for (u32 i = 0; i < 10; ++i) st05::St05_step_route_walk_and_retreat_0(v);
    EXPECT_EQ(state(v), 5);
    EXPECT_EQ(uh(v, kHold), 120);
    EXPECT_EQ(ps1_r32(v + kRow), row_at(0, 4)) << "turned back";
  }
}

TEST_F(RouteVehiclesGrid, BrakingSlowsToHalfTheMaximumThenStands10Frames) {
  for (const bool reverse : {false, true}) {
    SCOPED_TRACE(reverse);
    const Ps1Address v = put(2, 0, 0, junction(2, 5, 0, 5000));
    set_h(v, 0x44, 384);
    set_h(v, 0x4C, 64);
    // Both rounds use the same vehicle, so the done and reverse bits of the first must go. With
    // the done bit still set the loop below would not run at all.
    set_h(v, kVehFlags, kVfHits);
    u32 calls = 0;
    std::vector<i16> speeds;
    while (!(uh(v, kVehFlags) & kVfDone) && calls < 40) {
      reverse ? st05::St05_step_actor_brake_reverse(v) : st05::St05_step_actor_brake_forward(v);
      speeds.push_back(h(v, 0x44));
      ++calls;
    }
    // Three calls slow down by 64 each, from 384 to half the maximum, 192. The next drops the
    // speed to 0, and ten more stand still, which makes 14 calls.
    EXPECT_EQ(speeds, (std::vector<i16>{320, 256, 192, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(ps1_r8(v + 0xAC), 6);
    EXPECT_EQ((uh(v, kVehFlags) & kVfReverse) != 0, reverse);
  }
}

}  // namespace
}  // namespace downtown
