// The airship's scene actors: the scene-cue actor's hold and talking face,
// the bobbing and dropping group actors, the retreat and flight state
// routines on their keyframes, and the cue cursors chosen by scene 72.
#include <gtest/gtest.h>

#include "tests/game/stages/st1b/skeldane_fixture.h"

namespace skeldane {
namespace {

using namespace st1b;

// Drives the airship actors' state routines directly and checks the record fields they leave.
// SetUp fills the state and face tables with values that tell which entry was read, and actor()
// gives a record with matching whole and fixed-point positions. Tests then step a routine frame by
// frame, setting the step byte or the keyframe by hand where a cue handler or a running clip would
// do so. Such values must be written after the call that starts a clip and before the call that is
// to see them.
class SkeldaneActors : public SkeldaneTest {
 protected:
  static constexpr Ps1Address kKey = 0x80118C00;  // a keyframe a test numbers by hand
  void SetUp() override {
    SkeldaneTest::SetUp();
    for (u32 s = 0; s < 8; ++s) ps1_w32(kSceneCueActorStates + 4 * s, game_fn_addr(&Skeldane_step_area_05_idle));
    // Two sets of 32 cells: set 0 holds its own frame number and set 1 holds 0x40 plus the frame,
    // so a cell names both its set and its frame. Entry 36 is set 1, frame 4, and holds 0x44. The
    // still cells, 0xE0 and 0xE1, lie outside both ranges.
    for (u32 i = 0; i < 64; ++i) ps1_w8(kTalkingFaceCells + i, c_u8(static_cast<i32>(i < 32 ? i : 0x40 + i - 32)));
    ps1_w8(kStillFaceCells, 0xE0);
    ps1_w8(kStillFaceCells + 1, 0xE1);
  }
  // A class-0x20 record of kind 0 bound to the fixture's clips, at (x, -1, z).
  static Ps1Address actor(i32 x = 100, i32 z = 100) {
    const Ps1Address r = Pool_take_class20_actor();
    ps1_w8(r, 3);
    func_8002F9C4(r, 0);
    const i32 at[3] = {x, -1, z};
    // Position is kept twice, as whole units from +0x14 and as 16.16 fixed point from +0x1C. Both
    // are set, because the routines move the fixed-point one and the whole one follows it.
    for (u32 i = 0; i < 3; ++i) {
      ps1_store<i16>(r + 0x14 + 2 * i, c_s16(at[i]));
      ps1_store<i32>(r + 0x1C + 4 * i, c_sll(at[i], 16));
    }
    func_800322A8(r, 0, 0);
    return r;
  }
  static u32 contacts_of(Ps1Address r) {
    u32 n = 0;
    // Counts from the start of the queue to its write pointer and empties nothing, so a caller who
    // wants one frame's requests must rewind the pointer first.
    for (Ps1Address a = kContactQueueAddr; a < ps1_r32(kContactQueueWriteAddr); a += sizeof(ContactRequest))
      if (ps1_r32(a) == r && ps1_rec<ContactRequest>(a).type == 1) ++n;
    return n;
  }
  static void keyframe(Ps1Address r, u8 number) {
    ps1_w8(kKey, number);
    // Points the record at the shared hand-made keyframe. Starting a clip afterwards would replace
    // the pointer, so call this after the set-up step.
    ps1_w32(r + kAnimKeyframe, kKey);
  }
};

TEST_F(SkeldaneActors, SceneCueActorsFaceTalksWhileHeldAndItsFrameCounterRunsOnBetweenTalks) {
  const Ps1Address r = actor();
  St1b_step_scene_cue_actor(r);
  EXPECT_EQ(ps1_r8(r + kRecMode), 1);
  EXPECT_EQ(ps1_r16(r + 0x158), 0x200);
  EXPECT_EQ(ps1_r8(r + kFaceCell), 0xE0) << "still face of set 0";
  EXPECT_FALSE(kit_shadows().empty());
  // Held: a cue handler's move does not reach the i16 position and the clip stands.
  ps1_w8(r + kHold, 1);
  ps1_store<i32>(r + 0x1C, 900 << 16);
  const u32 frame = ps1_r32(r + kAnimKeyframe);
  struct Step {
    u8 talk, set;
    u8 cell;
  };
  std::vector<u32> cells;
  // The frame counter moves on before the cell is read, so the first talking frame shows cell 1.
  // It stands still through the two silent rows: after frame 3 the next talk shows 0x44, frame 4
  // of set 1, and not 0x41 or 0x46.
  for (const Step& s : {Step{1, 0, 1}, Step{1, 0, 2}, Step{1, 0, 3}, Step{0, 0, 0xE0}, Step{0, 1, 0xE1},
                        Step{1, 1, 0x44}, Step{1, 1, 0x45}}) {
    ps1_w8(r + kTalkSwitch, s.talk);
    ps1_w8(r + kFaceSet, s.set);
    Skeldane_step_scene_actor_cue(r);
    cells.push_back(ps1_r8(r + kFaceCell));
    EXPECT_EQ(ps1_r8(r + kFaceCell), s.cell);
  }
  EXPECT_EQ(ps1_load<i16>(r + 0x14), 100);
  EXPECT_EQ(ps1_r32(r + kAnimKeyframe), frame);
  // Released, it takes its place and its clip moves on.
  ps1_w8(r + kHold, 0);
  Skeldane_step_scene_actor_cue(r);
  EXPECT_EQ(ps1_load<i16>(r + 0x14), 900);
  EXPECT_NE(ps1_r32(r + kAnimKeyframe), frame);
  // The face frame wraps at 32.
  ps1_w8(r + kFaceFrame, 31);
  // The talk switch is still on from the last row above, so going from 31 gives frame 0 of set 0,
  // not a still cell.
  ps1_w8(r + kFaceSet, 0);
  Skeldane_step_scene_actor_cue(r);
  EXPECT_EQ(ps1_r8(r + kFaceCell), 0);
}

TEST_F(SkeldaneActors, GroupActorBobsAboutItsBaseAndTheDropPinsItsHeightUntilMovedOn) {
  kit_words(kGroupActorModes, {game_fn_addr(&Skeldane_init_bobbing_actor), game_fn_addr(&Skeldane_step_bobbing_actor)});
  const Ps1Address r = actor(0, 0);
  // The whole-unit height alone is changed; the fixed-point one still says -1. The set-up must
  // therefore take its base from the whole one, as the -300 at +0x328 confirms.
  ps1_store<i16>(r + 0x16, -300);
  std::vector<i32> y;
  for (u32 f = 0; f <= 65; ++f) {
    // Rewound each frame, so that the count of 1 means this frame's request and not a running
    // total.
    ps1_w32(kContactQueueWriteAddr, kContactQueueAddr);
    Skeldane_step_group_actor_animation(r);
    EXPECT_EQ(contacts_of(r), 1u) << "a contact request each frame";
    y.push_back(ps1_load<i32>(r + 0x20));
  }
  EXPECT_EQ(ps1_r8(r) & 0x42, 0x42);
  EXPECT_EQ(ps1_load<i16>(r + 0x328), -300) << "the base height in the family block";
  EXPECT_EQ(y[16], (-300 + 20) << 16) << "a quarter cycle in";
  EXPECT_EQ(y[48], (-300 - 20) << 16);
  EXPECT_EQ(y[64], -300 << 16);
  EXPECT_EQ(y[65], y[1]) << "64 frames a cycle";
  // One frame in is 1/64 of a turn: 20 * sin gives about 1.96, so the height is -298.04. Cutting
  // off the fraction with a shift would give -299, which is why the value shows rounding.
  EXPECT_EQ(ps1_load<i16>(r + 0x16), -298) << "the i16 height rounded from it, a frame past the cycle";

  // The drop: pinned at -1000 in step 0 whatever moved it, then 1 a frame, then a thrown arc.
  const Ps1Address d = actor(0, 0);
  struct Step {
    u8 step;
    i32 y_before, y_after;
  };
  // The first two rows show that step 0 overrides whatever height it finds. In the last, the speed
  // 0xDF78 is -0x2088 as a signed halfword, and 16 times that is the -0x20880 added, about 2 units
  // a frame.
  for (const Step& s : {Step{0, 0, -1000 << 16}, Step{0, 5 << 16, -1000 << 16}, Step{1, -1000 << 16, -1001 << 16},
                        Step{2, -1001 << 16, (-1001 << 16) - 0x20880}}) {
    ps1_w8(d + kRecStep, s.step);
    ps1_store<i32>(d + 0x20, s.y_before);
    Skeldane_step_group_actor_vertical_drop(d);
    EXPECT_EQ(ps1_load<i32>(d + 0x20), s.y_after) << int{s.step};
  }
  EXPECT_EQ(ps1_r8(d + kRecStep), 3);
  EXPECT_EQ(ps1_r16(d + 0x46), 0xDF78);
  const i32 before = ps1_load<i32>(d + 0x20);
  Skeldane_step_group_actor_vertical_drop(d);
  EXPECT_EQ(ps1_load<i16>(d + 0x46), static_cast<i16>(0xDF78 - 0x88));
  // The speed is changed by -0x88 before it is applied, so this frame already moves by the new
  // speed.
  EXPECT_EQ(ps1_load<i32>(d + 0x20), before + 16 * static_cast<i16>(0xDF78 - 0x88));
}

TEST_F(SkeldaneActors, RetreatBacksAwayFromKeyframe49AndTurnsToItsSecondClipAt69) {
  struct Case {
    u8 key;
    bool moved;
    u8 step_after;
  };
  for (const Case& c : {Case{10, false, 1}, Case{48, false, 1}, Case{49, true, 1}, Case{69, true, 2}}) {
    SCOPED_TRACE(int{c.key});
    const Ps1Address r = actor();
    Skeldane_step_actor_retreat(r);
    EXPECT_EQ(ps1_r8(r + 0xAC), 24);
    // The first call has started clip 24 without moving, so any movement seen below comes from the
    // call that reads this keyframe.
    keyframe(r, c.key);
    Skeldane_step_actor_retreat(r);
    EXPECT_EQ(ps1_load<i32>(r + 0x1C) != 100 << 16 || ps1_load<i32>(r + 0x24) != 100 << 16, c.moved);
    EXPECT_EQ(ps1_r8(r + kRecStep), c.step_after);
    if (c.step_after == 2) EXPECT_EQ(ps1_r8(r + 0xAC), 25);
    func_80031824(r);
    Pool_flush_pending_frees();
  }
}

TEST_F(SkeldaneActors, FlightStateWaitsForItsCueThenRisesTurnsAndGoes) {
  const Ps1Address r = actor(0, 0);
  ps1_w16(r + kRecYaw, 1500);
  Skeldane_step_actor_anim_7_to_8(r);
  Skeldane_step_actor_anim_7_to_8(r);
  EXPECT_EQ(ps1_r8(r + kRecStep), 1) << "waits for a cue handler";
  ps1_w8(r + kRecStep, 2);
  u32 frames = 0;
  // The limit of 200 lets a routine that stays in step 2 fail the count below instead of hanging
  // the test.
  while (ps1_r8(r + kRecStep) == 2 && frames < 200) {
    Skeldane_step_actor_anim_7_to_8(r);
    ++frames;
  }
  EXPECT_EQ(frames, 80u);
  EXPECT_EQ(ps1_load<i32>(r + 0x1C), 80 * 0x3AEE);
  EXPECT_EQ(ps1_load<i32>(r + 0x20), (-1 << 16) + 80 * 0x39DCC);
  Skeldane_step_actor_anim_7_to_8(r);
  EXPECT_EQ(ps1_load<i16>(r + kRecYaw), 1500 - 1024);
  EXPECT_EQ(ps1_r8(r + 0xAC), 8);
  keyframe(r, 16);
  Skeldane_step_actor_anim_7_to_8(r);
  EXPECT_EQ(ps1_r8(r + kRecStep), 4);
  keyframe(r, 17);
  Skeldane_step_actor_anim_7_to_8(r);
  for (u32 f = 0; f < 22; ++f) Skeldane_step_actor_anim_7_to_8(r);
  EXPECT_EQ(ps1_r8(r + kRecStep), 6);
  // The call on keyframe 17 and the 22 after it make 23 calls but 22 moves of 0x32000, which is
  // 3.125 units each and 68.75 in all.
  EXPECT_EQ(ps1_load<i32>(r + 0x24), -22 * 0x32000);
}

TEST_F(SkeldaneActors, CueCursorsLookOnlyAtWhetherTheSceneIdIs72) {
  struct Case {
    u8 active, id;
    bool scene72;
  };
  // The second row matters most: scene 72 picks its own cursors even with the active flag clear,
  // so the flag plays no part in the choice.
  for (const Case& c : {Case{1, 72, true}, Case{0, 72, true}, Case{1, 73, false}, Case{0, 0, false}}) {
    SCOPED_TRACE(testing::Message() << int{c.active} << "/" << int{c.id});
    scene().active = c.active;
    scene().scene_id = c.id;
    const Ps1Address r = actor();
    Skeldane_init_actor_vertex_cues(r);
    EXPECT_EQ(ps1_r32(kVertexCueCursors), c.scene72 ? kVertexCueScene72[0] : kVertexCueOther[0]);
    EXPECT_EQ(ps1_r32(kVertexCueCursors + 4), c.scene72 ? kVertexCueScene72[1] : kVertexCueOther[1]);
    Skeldane_init_scene_animation_tracks(r);
    EXPECT_EQ(ps1_r32(kTrackCursors), c.scene72 ? kTrackScene72[0] : kTrackOther[0]);
    EXPECT_EQ(ps1_r32(kTrackCursors + 4), c.scene72 ? kTrackScene72[1] : kTrackOther[1]);
    EXPECT_EQ(ps1_r8(r + kRecMode), 2) << "each set-up moves the mode on";
  }
}

}  // namespace
}  // namespace skeldane
