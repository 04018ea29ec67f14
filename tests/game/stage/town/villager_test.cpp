// The villager's frame routine over a loaded overlay: its set-up, the
// activity box that decides whether it steps at all, the frame's clip,
// ground, shadow and contact, the kind rules, and the rows of every overlay
// that links the family.
#include <gtest/gtest.h>

#include "tests/game/stage/town/town_fixture.h"

namespace {

class Villager : public TownTest {};

TEST_F(Villager, EveryOverlaysRowsRunOnItsOwnBlock) {
  for (const VillagerOverlayEntry& e : kVillagerOverlays) {
    SCOPED_TRACE(e.o.stage);
    SetUp();
    overlay(e.o.stage, 12);
    const Ps1Address r = villager(0, {0, 0, 0, 0}, 1000, -1, 1000);
    frame();
    EXPECT_EQ(act(r).mode, 1);
    EXPECT_EQ(static_cast<u32>(act(r).unk_10), e.o.block + 0x550);
    EXPECT_EQ(step(r), 1);  // the idle's first step ran in the init's frame
    EXPECT_EQ(npc(r).timer, 12);
  }
}

TEST_F(Villager, InitSetsHomeScaleBoxAndOwnState) {
  struct Case {
    u8 kind, bits, subtype;
    std::array<i16, 3> scale;
    u16 box;
  } cases[] = {
      {0, 0x00, 0, {512, 512, 512}, 5000},   {36, 0x13, 1, {538, 538, 538}, 10000},
      {38, 0x02, 0, {471, 471, 471}, 5000},  {94, 0x01, 0, {448, 512, 384}, 5000},
      {83, 0x00, 0, {538, 538, 538}, 5000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.kind));
    SetUp();
    overlay(3);
    const Ps1Address r = villager(c.kind, {7, c.bits, 2, 0x84}, 900, -1, 1100, 0x321, 2, c.subtype);
    ps1_store<i16>(r + 0x1A, 0x55);
    act(r).angle[0] = 9;
    act(r).vel[2] = 4;
    frame();
    const ActorRecord& a = act(r);
    EXPECT_EQ((std::array<i16, 3>{a.scale[0], a.scale[1], a.scale[2]}), c.scale);
    EXPECT_EQ(a.colour, 0x4210);
    EXPECT_EQ(a.flags & 2, 2);
    EXPECT_EQ(npc(r).box_half, c.box);
    EXPECT_EQ(a.state, c.bits & 7);
    EXPECT_EQ((std::array<i16, 4>{npc(r).home[0], npc(r).home[1], npc(r).home[2], npc(r).home[3]}),
              (std::array<i16, 4>{900, -1, 1100, 0x55}));
    EXPECT_EQ(npc(r).home_yaw, 0x321);
    EXPECT_EQ(a.angle[0], 0);
    EXPECT_EQ(a.vel[2], 0);
    EXPECT_EQ(a.model, ps1_r32(kStageModelEntryTableAddr + 8));  // the model row of its kind
  }
}

// Centre x 1000 (distance 0, half-size 5000): the player is inside for
// -4000 < x <= 6000, the differences wrapping at 16 bits; a wide box doubles it.
TEST_F(Villager, OutsideItsActivityBoxNothingHappens) {
  struct Case {
    i32 vx, px;
    u8 bits;
    bool inside;
  } cases[] = {
      {1000, 6000, 0, true},     {1000, 6001, 0, false},   {1000, -4000, 0, false}, {1000, -3999, 0, true},
      {30000, -30536, 0, true},  {30000, -30535, 0, false}, {1000, 11000, 0x10, true}, {1000, 11001, 0x10, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.vx) + " " + std::to_string(c.px));
    SetUp();
    overlay(3, 40);
    const Ps1Address r = villager(0, {0, c.bits, 0, 0}, c.vx, -1, 1000);
    player_at(c.vx, -1, 1000, 0);
    frame();  // the init's step already tests the box
    player_at(c.px, -1, 1000, 0);
    ps1_w32(kShadowCountAddr, 0);
    const u32 anim_frame = ps1_r32(r + 0x98);
    frame();
    EXPECT_EQ(npc(r).timer, c.inside ? 39 : 40);
    EXPECT_EQ(ps1_r32(r + 0x98) != anim_frame, c.inside);  // the standing clip advances a frame
    EXPECT_EQ(ps1_r32(kShadowCountAddr), c.inside ? 1u : 0u);
    EXPECT_EQ(contact_types(), c.inside ? "1" : "");
  }
}

TEST_F(Villager, AFrameSnapsToTheGroundRestartsANewClipAndQueuesShadowAndContact) {
  overlay(3);
  const Ps1Address r = villager(5, {0, 0x00, 0, 0}, 700, -60, 700);  // 59 above the kit's floor
  const Ps1Address kept = villager(5, {0, 0x20, 0, 0}, 1200, -60, 700, 0, 1);
  player_at(1000, -1, 1000, 0);
  frame();
  EXPECT_EQ(pos(r)[1], -1);
  EXPECT_EQ(act(r).pos_fx[1], -1 * 65536);
  EXPECT_EQ(pos(kept)[1], -60);  // bit 5: no ground snap
  EXPECT_EQ(kit_shadows(), "700,-1,700 8/256/1 0 1200,-1,700 8/256/1 59") << "kind 5's shadow row";
  EXPECT_EQ(contact_types(), "1 1");
  // A clip the state writes starts at frame 0 that frame (the idle's action
  // clip when its wait runs out); the clip that plays just advances.
  npc(r).timer = 1;
  frame();
  ASSERT_EQ(clip(r), 8);
  EXPECT_EQ(ps1_r32(r + 0x98), ps1_r32(ps1_r32(r + 0x90) + 4 * 8));
  const u32 at = ps1_r32(r + 0x98);
  frame();
  EXPECT_EQ(ps1_r32(r + 0x98), at + 8);
  // Not drawn: no shadow; not selectable: contact type 3.
  act(r).flags &= ~2;
  npc(r).flags = 0;
  frame();
  EXPECT_EQ(kit_shadows(), "1200,-1,700 8/256/1 59");
  EXPECT_EQ(contact_types(), "3 1");
}

TEST_F(Villager, KindRules) {
  struct Case {
    u8 kind;
    i32 stand, walk, action, run;
  } cases[] = {{0, 0, 1, 0, 384},   {5, 0, 1, 8, 320},   {17, 1, 1, 1, 384}, {42, 0, 1, 9, 64},
               {57, 0, 0, 0, 384},  {76, 0, 0, 8, 384},  {77, 0, 0, 8, 384}, {80, 0, 1, 0, 384},
               {52, 0, 1, 8, 384}};
  overlay(3);
  const Ps1Address r = villager(0, {0, 0, 0, 0}, 1000, -1, 1000);
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.kind));
    act(r).kind = c.kind;
    EXPECT_EQ(stg::Stg_near_stand_anim(c.kind), c.stand);
    EXPECT_EQ(stg::Stg_near_walk_anim(c.kind), c.walk);
    const u32 calls = psyq_rand_calls();
    EXPECT_EQ(stg::Stg_near_action_anim(c.kind), c.action);
    EXPECT_EQ(psyq_rand_calls(), calls);
    EXPECT_EQ(st03::Stg_near_move_speed(r, 0), c.run);
    EXPECT_EQ(st03::Stg_near_move_speed(r, 1), kWalkSpeed);
  }
  // Kind 83 draws: 8 plus the draw's lowest bit.
  const u32 low = rand_ahead() & 1;
  EXPECT_EQ(stg::Stg_near_action_anim(83), static_cast<i32>(8 + low));
  // The walking speed is the kind's byte of the block, read past the rows too.
  ps1_w8(block() + 0x4E0 + 100, 7);
  act(r).kind = 100;
  EXPECT_EQ(st03::Stg_near_move_speed(r, 1), 7);
  act(r).kind = 120;
  ps1_w8(block() + 0x4E0 + 120, 9);  // the ReachBox's bytes
  EXPECT_EQ(st03::Stg_near_move_speed(r, 1), 9);
}

}  // namespace
