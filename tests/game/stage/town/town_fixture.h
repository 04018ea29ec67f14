// The synthetic town the town-life tests play on: a loaded stage overlay
// over the kit's small area map, the player standing in it with his talk
// button, the camera following him, the message windows' bits, a jointed
// model whose clips end on known frames, and the overlay's VillagerTables
// block whose routine words are this build's rows of that overlay. A frame
// runs what the play state runs: the message request, the player's target
// seek, the object pools, the camera.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "game/stage/town/town.h"
#include "game/stages/st03/st03.h"
#include "game/stages/st04/st04.h"
#include "game/stages/st05/st05.h"
#include "game/stages/st06/st06.h"
#include "game/stages/st08/st08.h"
#include "game/stages/st0a/st0a.h"
#include "game/stages/st0b/st0b.h"
#include "game/stages/st0c/st0c.h"
#include "game/stages/st0d/st0d.h"
#include "game/stages/st0f/st0f.h"
#include "game/stages/st10/st10.h"
#include "game/stages/st11/st11.h"
#include "game/stages/st12/st12.h"
#include "game/stages/st13/st13.h"
#include "game/stages/st19/st19.h"
#include "game/stages/st1a/st1a.h"
#include "game/stages/st1b/st1b.h"
#include "game/stages/st1c/st1c.h"
#include "tests/game/kit/actor_kit.h"
#include "tests/game/kit/anim_kit.h"
#include "tests/game/kit/player_kit.h"
#include "tests/game/kit/stage_kit.h"

// One overlay's rows in the order its block's tables list them.
struct VillagerOverlay {
  u32 stage;
  Ps1Address block;
  StgRoutine *modes[3], *states[9], *idle[4], *pace[11], *loop[7], *wander[7], *talk[4], *short_talk[3],
      *front_talk[6], *camera_talk[5], *gesture_talk[3];
};
struct VillagerOverlayEntry {
  VillagerOverlay o;
  StgRoutine* run;
};
#define VILLAGER_OVERLAY(ns, stage, block, idle_run)                                                             \
  VillagerOverlayEntry {                                                                                         \
    {stage,                                                                                                      \
     block,                                                                                                      \
     {&ns::Stg_near_actor_init, &ns::Stg_near_actor_step, &ns::Stg_near_actor_release},                          \
     {&ns::idle_run, &ns::Stg_near_mode1_run, &ns::Stg_near_mode2_run, &ns::Stg_wander_run,                      \
      &ns::Stg_near_mode4_run, &ns::Stg_near_mode5_run, &ns::Stg_near_mode6_run, &ns::Stg_near_mode7_run,        \
      &ns::Stg_near_mode8_run},                                                                                  \
     {&ns::Stg_idle_wait_start, &ns::Stg_idle_wait, &ns::Stg_idle_action_end, &ns::Stg_idle_anim_wait},          \
     {&ns::Stg_near_mode1_begin, &ns::Stg_near_mode1_pick, &ns::Stg_near_mode1_walk, &ns::Stg_near_mode1_wait,   \
      &ns::Stg_near_mode1_turn_around, &ns::Stg_near_mode1_leg_end_turn, &ns::Stg_near_mode1_action_start,       \
      &ns::Stg_near_mode1_action_wait, &ns::Stg_near_mode1_turn_home, &ns::Stg_near_mode1_blocked_wait,          \
      &ns::Stg_near_mode1_anim_wait},                                                                            \
     {&ns::Stg_near_mode2_begin, &ns::Stg_near_mode2_pick, &ns::Stg_near_mode2_walk, &ns::Stg_turn_step,         \
      &ns::Stg_near_mode2_wait, &ns::Stg_near_mode2_turn_around, &ns::Stg_near_mode2_blocked_wait},              \
     {&ns::Stg_wander_init, &ns::Stg_wander_pick, &ns::Stg_wander_walk, &ns::Stg_wander_wait,                    \
      &ns::Stg_wander_circle, &ns::Stg_wander_turn, &ns::Stg_wander_turn_away},                                  \
     {&ns::Stg_near_mode4_face_begin, &ns::Stg_near_mode4_face_track, &ns::Stg_near_mode4_face_anim_wait,        \
      &ns::Stg_near_mode4_face_end},                                                                             \
     {&ns::Stg_near_mode5_face_begin, &ns::Stg_near_mode5_face_track, &ns::Stg_near_mode5_face_end},             \
     {&ns::Stg_near_mode6_begin, &ns::Stg_near_mode4_face_track, &ns::Stg_near_mode4_face_anim_wait,             \
      &ns::Stg_near_mode4_face_end, &ns::Stg_near_mode6_behind_wait, &ns::Stg_near_mode6_behind_end},            \
     {&ns::Stg_near_mode7_camera_begin, &ns::Stg_near_mode7_request_post, &ns::Stg_near_mode7_face_track,        \
      &ns::Stg_near_mode7_play_wait, &ns::Stg_near_mode7_face_end},                                              \
     {&ns::Stg_near_mode8_face_begin, &ns::Stg_near_mode8_face_track, &ns::Stg_near_mode8_face_end}},            \
        &ns::Stg_near_actor_run                                                                                  \
  }

// Every overlay that links the family, with its block.
inline const VillagerOverlayEntry kVillagerOverlays[] = {
    VILLAGER_OVERLAY(st03, 0x03, 0x801168CC, Stg_idle_run),
    VILLAGER_OVERLAY(st04, 0x04, 0x8010C1E0, Stg_idle_run),
    VILLAGER_OVERLAY(st05, 0x05, 0x80130B8C, Stg_idle_run),
    VILLAGER_OVERLAY(st06, 0x06, 0x8012499C, Stg_idle_run),
    VILLAGER_OVERLAY(st08, 0x08, 0x80113318, Stg_dispatch_state),
    VILLAGER_OVERLAY(st0a, 0x0A, 0x80115994, Stg_idle_run),
    VILLAGER_OVERLAY(st0b, 0x0B, 0x8011AC14, Stg_idle_run),
    VILLAGER_OVERLAY(st0c, 0x0C, 0x8010CEB8, Stg_idle_run),
    VILLAGER_OVERLAY(st0d, 0x0D, 0x8010DC88, Stg_idle_run),
    VILLAGER_OVERLAY(st0f, 0x0F, 0x80105960, Stg_idle_run),
    VILLAGER_OVERLAY(st10, 0x10, 0x80113EC8, Stg_idle_run),
    VILLAGER_OVERLAY(st11, 0x11, 0x80109C60, Stg_idle_run),
    VILLAGER_OVERLAY(st12, 0x12, 0x80108BE4, Stg_idle_run),
    VILLAGER_OVERLAY(st13, 0x13, 0x80117CAC, Stg_idle_run),
    VILLAGER_OVERLAY(st19, 0x19, 0x80117238, Stg_idle_run),
    VILLAGER_OVERLAY(st1a, 0x1A, 0x80131634, Stg_idle_run),
    VILLAGER_OVERLAY(st1b, 0x1B, 0x8010DF58, Stg_idle_run),
    VILLAGER_OVERLAY(st1c, 0x1C, 0x80103CCC, Stg_idle_run),
};
#undef VILLAGER_OVERLAY
inline const VillagerOverlayEntry& villager_overlay(u32 stage) {
  for (const VillagerOverlayEntry& e : kVillagerOverlays)
    if (e.o.stage == stage) return e;
  ADD_FAILURE() << "no villager overlay " << stage;
  return kVillagerOverlays[0];
}

// One overlay's walker: its frame routine, its rows in mode-table order
// (mode 2 is the stage's own release) and its stage data block (the mode
// table, then the ReachBox, the probe vector and the scale table) with the
// camera point its selection writes.
struct WalkerOverlay {
  u32 stage;
  Ps1Address modes, camera;
  StgRoutine *run, *rows[8];
  Ps1Address reach() const { return modes + 0x20; }
  Ps1Address probe() const { return modes + 0x2C; }
  Ps1Address scales() const { return modes + 0x38; }
};
#define WALKER_OVERLAY(ns, stage, modes, camera)                                                                   \
  WalkerOverlay {                                                                                                  \
    stage, modes, camera, &ns::Stg_walker_run,                                                                     \
        {&ns::Stg_walker_init, &ns::Stg_walker_step, nullptr, &ns::Stg_walker_wake_when_near, &ns::Stg_intro_step, \
         &ns::Stg_walker_enter_step, &ns::Stg_walker_slide_on_player_heading, &ns::Stg_walker_appear_at_player}    \
  }
// Every overlay that links the walker.
inline const WalkerOverlay kWalkerOverlays[] = {
    WALKER_OVERLAY(st03, 0x03, 0x80117198, 0x8011CAF8), WALKER_OVERLAY(st08, 0x08, 0x80113B48, 0x80118528),
    WALKER_OVERLAY(st10, 0x10, 0x80114708, 0x80114AA4), WALKER_OVERLAY(st12, 0x12, 0x801093B4, 0x8010E56C),
    WALKER_OVERLAY(st13, 0x13, 0x80118590, 0x80118D1C), WALKER_OVERLAY(st1b, 0x1B, 0x8010E7E0, 0x80113E84),
};
#undef WALKER_OVERLAY

// One overlay's route actor and facing talk objects: the frame routines and
// the rows in the order of the block's tables (mode 2, the stage's own
// release, left out).
struct RouteOverlay {
  u32 stage;
  Ps1Address block;
  StgRoutine *run, *facing_run, *modes[4], *states[5], *facing_modes[4];
};
#define ROUTE_OVERLAY(ns, stage, block)                                                                        \
  RouteOverlay {                                                                                               \
    stage, block, &ns::Stg_route_actor_run, &ns::Stg_facing_actor_run,                                         \
        {&ns::Stg_route_actor_init, &ns::Stg_route_actor_step, nullptr, &ns::Stg_route_actor_request_stage_change}, \
        {&ns::Stg_route_aim_point, &ns::Stg_route_walk_to_point, &ns::Stg_route_turn_advance,                  \
         &ns::Stg_route_point_event, &ns::Stg_route_curve_to_point},                                           \
        {&ns::Stg_facing_actor_init, &ns::Stg_facing_check, nullptr, &ns::Stg_facing_actor_select_request}     \
  }
// Every overlay that links them, with its block.
inline const RouteOverlay kRouteOverlays[] = {
    ROUTE_OVERLAY(st03, 0x03, 0x80117354), ROUTE_OVERLAY(st05, 0x05, 0x801321BC),
    ROUTE_OVERLAY(st06, 0x06, 0x8012B850), ROUTE_OVERLAY(st08, 0x08, 0x80114000),
    ROUTE_OVERLAY(st0c, 0x0C, 0x8010D704), ROUTE_OVERLAY(st12, 0x12, 0x801093FC),
    ROUTE_OVERLAY(st19, 0x19, 0x8011816C), ROUTE_OVERLAY(st1b, 0x1B, 0x8010EA64),
};
#undef ROUTE_OVERLAY
// One overlay's street traffic: its road data addresses and its rows in the
// order the vehicle's mode and state tables and the controller's mode table
// list them (the vehicle's release row is the stage's own: 0 here).
struct TrafficOverlay {
  u32 stage;
  stg::Traffic k;
  StgRoutine *vehicle_run, *vehicle_modes[4], *vehicle_states[3], *group_run, *group_modes[4];
};
#define TRAFFIC_OVERLAY(ns, stage, k, idle_vehicle, idle_group)                                           \
  TrafficOverlay {                                                                                       \
    stage, stg::Traffic k, &ns::Stg_dispatch_track_actor_state,                                          \
        {&ns::Stg_track_actor_init, &ns::Stg_track_actor_step, nullptr, &ns::idle_vehicle},              \
        {&ns::Stg_track_actor_select_cell, &ns::Stg_track_actor_move, &ns::Stg_track_actor_turn_corner}, \
        &ns::Stg_stage_slots_run,                                                                        \
        {&ns::Stg_stage_slots_create, &ns::Stg_route_group_step, &ns::Stg_group_release_members,         \
         &ns::idle_group}                                                                                \
  }
// Every overlay that links the traffic, with its road data: the cell, start
// and cycle tables, cycle lengths, vehicle mode and state tables, group
// table, controller mode table, member addresses and slots.
inline const TrafficOverlay kTrafficOverlays[] = {
    TRAFFIC_OVERLAY(st05, 0x05,
                    ({0x801320A0, 0x801320CC, 0x801320F8, 0x80131CEC, 0x80132124, 0x80132134, 0x801376EC,
                      0x80137744, 0x80137FC8, 0x80138008}),
                    Stg_idle_track_actor_3, Stg_idle_route_group_3),
    TRAFFIC_OVERLAY(st06, 0x06,
                    ({0x8012B5F0, 0x8012B61C, 0x8012B648, 0x8012B23C, 0x8012B674, 0x8012B684, 0x80125A04,
                      0x80125A5C, 0x8012BAC8, 0x8012BB08}),
                    Stg_step_track_actor_state_03_idle, Stg_step_route_group_state_03_idle),
    TRAFFIC_OVERLAY(st08, 0x08,
                    ({0x80113F40, 0x80113F6C, 0x80113F98, 0x80113B8C, 0x80113FC4, 0x80113FD4, 0x801141BC,
                      0x80114214, 0x80118548, 0x80118588}),
                    Stg_idle_track_actor_3, Stg_idle_route_group_3),
};
#undef TRAFFIC_OVERLAY

class TownTest : public GameTest {
 public:
  static constexpr u32 kSeed = 0x2545F491;
  static constexpr Ps1Address P = kPlayerRecordAddr;
  static constexpr u16 kTalkButton = 0x0080;
  // Frames of each clip (hold 1 a frame): 0 stand, 1 walk and 2 run loop,
  // the others end by holding their last frame.
  static constexpr std::array<u8, 10> kClipFrames = {4, 8, 6, 5, 5, 6, 6, 4, 10, 7};
  static constexpr u8 kWalkSpeed = 32;  // two units a frame
  // The class-0x20 kinds the fixture's kind table and model table know.
  static constexpr std::array<u8, 11> kKinds = {0, 5, 17, 36, 38, 42, 52, 73, 83, 94, 100};
  // The class-0x60 kinds it knows: the route actor and the facing objects.
  static constexpr std::array<u8, 2> kKinds60 = {0x11, 0x12};
  // The street vehicle's class-0x60 kind and the road group's class-0xE0 kind.
  static constexpr u8 kVehicleKind = 4, kRoadGroupKind = 9;
  // The waypoint actor's class-0x60 kind.
  static constexpr u8 kWaypointKind = 0x13;

 protected:
  void SetUp() override {
    GameTest::SetUp();
    kit_math_tables();
    Pool_reset_actor_pools(1);  // the records' ids
    Nearobj_state_clear();
    kit_take_sounds();
    psyq_srand(kSeed);
    calls_at_seed() = psyq_rand_calls();
    Camera_scene_reset();
    ps1_rec<CameraRecord>(kCameraRecordAddr).mode = 1;  // following the player
    ps1_rec<CameraRecord>(kCameraRecordAddr).move_count = -1;
    for (u32 n = 0; n < kMessageWindowCount; ++n) {
      ps1_w32(kMessageWindowBitsAddr + 4 * n, TextStatus::open_bit(n));
      message_window(n).number = static_cast<i16>(n);
      message_window(n).message = kMessageBare;
    }
    game_block().state = kStatePlay;
    player_at(1000, -1, 1600, 0);
    ps1_w16(P + kPadMasksAt + 2 * 9, kTalkButton);
    models();
  }

 public:
  // Overlay `stage` loaded in area 0 over the kit's map with its villager
  // block, and every kind of the fixture run by the overlay's frame routine.
  static const VillagerOverlay& overlay(u32 stage, u8 fill = 30) {
    kit_stage(stage, 0);
    kit_area_map(0);
    const VillagerOverlay& o = villager_block(stage, fill);
    constexpr Ps1Address kTable = 0x801C0000, kList = 0x801C0400;
    ps1_w32(kScratchKindTable20, kTable);
    for (u8 k : kKinds) ps1_w32(kTable + 4 * k, kList);
    ps1_w32(kList, game_fn_addr(villager_overlay(stage).run));
    return o;
  }
  // Kind `kind` run by `fn` (a row of the loaded overlay) instead of the villager.
  static void kind_runs(u8 kind, StgRoutine* fn) {
    const Ps1Address list = 0x801C0600 + 4 * kind;
    ps1_w32(0x801C0000 + 4 * kind, list);
    ps1_w32(list, game_fn_addr(fn));
  }
  // A ReachBox at `at` as the villager block's: x, z -40..40, y -100..100.
  static void reach_box(Ps1Address at) { kit_words(at, {0x0028FFD8u, 0x0028FFD8u, 0x0064FF9Cu}); }
  // The overlay's villager block as its stage data lays it: the routine
  // words of its rows, shadow rows (size 3 + kind, so no two kinds share
  // one), a walking speed of kWalkSpeed for every kind, the ReachBox, and
  // every 16-byte table of times and rates filled with `fill`, the pick and
  // run tables with 0 (tests write the entries they choose over them).
  static const VillagerOverlay& villager_block(u32 stage, u8 fill = 30) {
    const VillagerOverlay& o = villager_overlay(stage).o;
    block() = o.block;
    const Ps1Address b = o.block;
    for (u32 k = 0; k < 104; ++k) kit_words(b + 12 * k, {3 + k, 0x100, 1});
    for (u32 k = 0; k < 112; ++k) ps1_w8(b + 0x4E0 + k, kWalkSpeed);
    reach_box(b + 0x550);
    const auto words = [&](u32 at, StgRoutine* const* fns, u32 n) {
      for (u32 i = 0; i < n; ++i) ps1_w32(b + at + 4 * i, game_fn_addr(fns[i]));
    };
    words(0x55C, o.modes, 3);
    words(0x568, o.states, 9);
    words(0x58C, o.idle, 4);
    words(0x5DC, o.pace, 11);
    words(0x678, o.loop, 7);
    words(0x6D4, o.wander, 7);
    words(0x740, o.talk, 4);
    words(0x750, o.short_talk, 3);
    words(0x75C, o.front_talk, 6);
    words(0x774, o.camera_talk, 5);
    words(0x788, o.gesture_talk, 3);
    for (u32 at : {0x59Cu, 0x5ACu, 0x5BCu, 0x5CCu, 0x648u, 0x658u, 0x668u, 0x6A4u, 0x6B4u, 0x6C4u, 0x730u})
      fill_table(at, fill);
    for (u32 at : {0x608u, 0x618u, 0x628u, 0x638u, 0x694u, 0x6F0u, 0x700u, 0x710u, 0x720u}) fill_table(at, 0);
    return o;
  }
  // Overlay `stage` (one that links the walker) loaded with its walker block
  // as the stage data lays it: the mode table of its rows, the ReachBox, a
  // probe box 40 wide and 100 high and the scale table {512, 384, 640, 471};
  // kind `kind` is run by the walker's frame routine.
  static const WalkerOverlay& walker_overlay(u32 stage, u8 kind) {
    overlay(stage);
    const WalkerOverlay* w = &kWalkerOverlays[0];
    for (const WalkerOverlay& o : kWalkerOverlays)
      if (o.stage == stage) w = &o;
    EXPECT_EQ(w->stage, stage) << "no walker overlay";
    for (u32 m = 0; m < 8; ++m) ps1_w32(w->modes + 4 * m, w->rows[m] ? game_fn_addr(w->rows[m]) : 0);
    reach_box(w->reach());
    kit_words(w->probe(), {0x0014FFECu, 0x0014FFECu, 0x0000FF9Cu});
    kit_words(w->scales(), {0x01800200u, 0x01D70280u});
    kind_runs(kind, w->run);
    return *w;
  }

  // Street traffic on overlay `o` (stage, area and sub-area as given) over a
  // 16 x 16-cell map that rises one floor step every cell in +x, so roads
  // along x slope and roads along z lie level: the road data's tables, the
  // vehicle's and the controller's mode and state tables of its rows, and the
  // class-0x60 and class-0xE0 kind tables naming their frame routines.
  static void traffic_overlay(const TrafficOverlay& o, u8 area = 0, i32 sub_area = 0) {
    overlay(o.stage);
    kit_stage(o.stage, area, sub_area);
    ps1_rec<StageSubgridRow>(kStageSubgridTableAddr) = {64, 64, 16, 16, kKitAreaCells};
    KitMap map(16, 16, kKitAreaCells, kStageTileArray, kKitAreaTileData);
    for (u32 z = 0; z < 16; ++z)
      for (u32 x = 0; x < 16; ++x) map.terrain(x, z, x);
    const auto words = [](Ps1Address at, StgRoutine* const* fns, u32 n) {
      for (u32 i = 0; i < n; ++i) ps1_w32(at + 4 * i, fns[i] ? game_fn_addr(fns[i]) : 0);
    };
    words(o.k.vehicle_modes, o.vehicle_modes, 4);
    words(o.k.vehicle_states, o.vehicle_states, 3);
    words(o.k.controller_modes, o.group_modes, 4);
    ps1_w32(0x801C0800 + 4 * kVehicleKind, game_fn_addr(o.vehicle_run));
    ps1_w32(kScratchKindTable60, 0x801C0800);
    ps1_w32(0x801C0900 + 4 * kRoadGroupKind, game_fn_addr(o.group_run));
    ps1_w32(kScratchKindTableE0, 0x801C0900);
    traffic() = o;
    road_at() = kRoadData;
  }
  static TrafficOverlay& traffic() {
    static TrafficOverlay t{};
    return t;
  }
  // Group `g`'s road data as the overlay's tables name it: its RoadCellRows,
  // its RoadStartRows (one vehicle each), its cycle list and the member count
  // of its group row (the number of start rows unless given).
  static constexpr Ps1Address kRoadData = 0x801D0000;
  static Ps1Address& road_at() {
    static Ps1Address a = kRoadData;
    return a;
  }
  static void road_group(u32 g, const std::vector<RoadCellRow>& cells, const std::vector<RoadStartRow>& starts,
                         const std::vector<u8>& cycle = {}, i32 members = -1) {
    const stg::Traffic& k = traffic().k;
    const auto lay = [](const void* p, u32 n) {
      const Ps1Address at = road_at();
      std::memcpy(ps1_to_host(at), p, n);
      road_at() += (n + 7) & ~7u;
      return at;
    };
    ps1_w32(k.cells + 4 * g, lay(cells.data(), 8 * static_cast<u32>(cells.size())));
    ps1_w32(k.starts + 4 * g, lay(starts.data(), 8 * static_cast<u32>(starts.size())));
    ps1_w32(k.cycles + 4 * g, cycle.empty() ? 0 : lay(cycle.data(), static_cast<u32>(cycle.size())));
    ps1_store<i16>(k.cycle_lengths + 8 * g, static_cast<i16>(cycle.size()));
    ps1_store<i16>(k.groups + 8 * g, static_cast<i16>(members < 0 ? starts.size() : members));
  }
  // The road group's controller taken in class-0xE0 slot `slot`.
  static Ps1Address road_controller(u32 slot = 0) { return kit_place(kPoolE0, slot, 1, kRoadGroupKind); }
  // Member i of the overlay's member table.
  static Ps1Address member(u32 i) { return ps1_r32(traffic().k.members + 4 * i); }
  // One frame of the stage pools (the vehicles, then the controllers) and their frees.
  static void road_frame() {
    ps1_w32(kContactQueueWriteAddr, kContactQueueAddr);
    kit_stage_frame();
  }
  static void road_frames(int n) {
    for (int i = 0; i < n; ++i) road_frame();
  }
  static Ps1Address& block() {
    static Ps1Address b = 0;
    return b;
  }
  static VillagerTables& tables() { return ps1_rec<VillagerTables>(block()); }
  // The 16 bytes at block offset `at` all `v`, or the given entries.
  static void fill_table(u32 at, u8 v) {
    for (u32 i = 0; i < 16; ++i) ps1_w8(block() + at + i, v);
  }

  // The player standing at a point, facing `yaw` (0 faces -z).
  static void player_at(i32 x, i32 y, i32 z, i32 yaw) {
    PlayerRecord& p = kit_player(x, y, z);
    p.flags = 3;
    p.angle[1] = c_s16(yaw);
  }
  static PlayerRecord& player() { return ps1_rec<PlayerRecord>(P); }

  // A villager of `kind` taken in class-0x20 slot `slot` at (x, y, z) facing
  // `yaw`, with spawn bytes {message, behaviour bits, +0x0E, +0x0F}; its
  // first frame runs its init.
  static Ps1Address villager(u8 kind, std::array<u8, 4> spawn, i32 x, i32 y, i32 z, i32 yaw = 0, u32 slot = 0,
                             u8 subtype = 0) {
    const Ps1Address r = kit_place(kPool20, slot, 1, kind);
    ActorRecord& a = ps1_rec<ActorRecord>(r);
    a.subtype = subtype;
    for (u32 i = 0; i < 4; ++i) a.spawn[i] = spawn[i];
    const i32 at[3] = {x, y, z};
    for (int i = 0; i < 3; ++i) {
      a.pos[i] = c_s16(at[i]);
      a.pos_fx[i] = c_sll(at[i], 16);
    }
    a.angle[1] = c_s16(yaw);
    return r;
  }

  // One play frame: the message request, the player's target seek (while he
  // stands, with the talk button held when `talk`), the object pools, the
  // camera; the text engine's one-frame gesture bit is cleared after it.
  // `select`, when given, is written into the selected-target word after the
  // seek, as a scene's step does for a record with no ReachBox.
  static void frame(bool talk = false, Ps1Address select = 0) {
    ps1_w16(P + kInputHeldAt, talk ? kTalkButton : 0);
    Player_step_request();
    if (player().state == 0) Actor_seek_target(P);
    if (select != 0) player().reach_target = select;
    ps1_w32(kContactQueueWriteAddr, kContactQueueAddr);  // the last frame's contact pass took them
    kit_object_frame();
    Camera_scene_step();
    ps1_w8(kTextStatusWord + 2, c_u8(ps1_r8(kTextStatusWord + 2) & ~0x20));
  }
  static void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  // The talk button pressed for one frame.
  static void talk() { frame(true); }
  // The text engine's cue of a pause command's end, seen by the next frame.
  static void gesture_cue() { ps1_w8(kTextStatusWord + 2, c_u8(ps1_r8(kTextStatusWord + 2) | 0x20)); }
  // Window 0 closed, as the text engine leaves it when its message ends.
  static void end_message() {
    ps1_w32(kTextStatusWord, ps1_r32(kTextStatusWord) & ~(TextStatus::open_bit(0) | 0x80000000u));
    message_window(0).flags = 0;
  }
  static bool window0_open() { return (ps1_r32(kTextStatusWord) & TextStatus::open_bit(0)) != 0; }

  // The frame's contact requests as "type" of each, space-separated.
  static std::string contact_types() {
    std::string out;
    for (Ps1Address a = kContactQueueAddr; a < ps1_r32(kContactQueueWriteAddr); a += sizeof(ContactRequest))
      out += (out.empty() ? "" : " ") + std::to_string(ps1_rec<ContactRequest>(a).type);
    return out;
  }

  // Frames until `done` holds (at most `limit`); the number run, -1 if never.
  template <class F>
  static int frames_until(F done, int limit = 400) {
    for (int f = 1; f <= limit; ++f) {
      frame();
      if (done()) return f;
    }
    return -1;
  }

  // Record fields.
  static ActorRecord& act(Ps1Address r) { return ps1_rec<ActorRecord>(r); }
  static NpcWorkArea& npc(Ps1Address r) { return npc_work(r); }
  static u8 state(Ps1Address r) { return act(r).state; }
  static u8 step(Ps1Address r) { return act(r).step; }
  static u8 clip(Ps1Address r) { return ps1_r8(r + 0xAC); }
  static i16 yaw(Ps1Address r) { return act(r).angle[1]; }
  static i16 target(Ps1Address r) { return ps1_load<i16>(r + 0x64); }
  static std::vector<i32> pos(Ps1Address r) { return {act(r).pos[0], act(r).pos[1], act(r).pos[2]}; }

  // `n` frames noted as "frame:state/step" whenever the state, step or face
  // step changes from what it was before ("/f" and the face step added in
  // the talk states); frames counted from 1.
  static std::string trace(Ps1Address r, int n) {
    const auto now_of = [r] {
      std::string s = std::to_string(state(r)) + "/" + std::to_string(step(r));
      if (state(r) >= 4) s += "/f" + std::to_string(npc(r).face_step);
      return s;
    };
    std::string out, last = now_of();
    for (int f = 1; f <= n; ++f) {
      frame();
      const std::string now = now_of();
      if (now != last) {
        if (!out.empty()) out += ' ';
        out += std::to_string(f) + ":" + now;
        last = now;
      }
    }
    return out;
  }

  // The value psyq_rand will give `k` draws ahead (0 the next one).
  static u32 rand_ahead(u32 k = 0) {
    u32 x = kSeed;
    for (u32 i = 0; i <= psyq_rand_calls() - calls_at_seed() + k; ++i) x = x * 1103515245u + 12345u;
    return (x >> 16) & 0x7FFF;
  }
  // Draws made since `calls` (a psyq_rand_calls() reading).
  static u32 draws_since(u32 calls) { return psyq_rand_calls() - calls; }
  static u32& calls_at_seed() {
    static u32 c = 0;
    return c;
  }

 private:
  // One jointed model (a root joint and ten clips) for every fixture kind,
  // with its subtype-1 variant.
  static void models() {
    std::vector<KitClip> clips;
    for (u32 i = 0; i < kClipFrames.size(); ++i) {
      KitClip c;
      const u8 n = kClipFrames[i];
      for (u8 f = 0; f < n; ++f) c.frames.push_back(KitFrame{0, 1, 0, c_u8(f + 1 < n ? 0 : (i <= 2 ? 0x80 : 0xFF))});
      c.poses = {kit_pose({{0, 0, 0}})};
      clips.push_back(c);
    }
    const KitAnimData d = kit_anim_data(clips, {KitBone{}}, {{0, 0, 0}});
    std::vector<KitModelRow> rows;
    for (u8 k : kKinds) {
      rows.push_back({0x20, k, 0, d});
      rows.push_back({0x20, k, 1, d});
    }
    for (u8 k : kKinds60) rows.push_back({0x60, k, 0, d});
    for (u8 v = 0; v < 8; ++v) rows.push_back({0x60, kVehicleKind, v, d});
    rows.push_back({0x60, kWaypointKind, 0, d});
    kit_model_table(kStageModelEntryTableAddr, rows);
  }
};
