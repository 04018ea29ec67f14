// Stage 0x19's byte-script actors: each command's writes, the group and jump
// forms, the three events, and the states played frame by frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "tests/game/stages/st19/script_actor_fixture.h"

namespace {

using st19::kActBlocked;
using st19::kActCursor;
using st19::kActFlags;
using st19::kActReactions;
using st19::kActSphereValue;

// Exercises the reader of byte scripts and the state routines it starts. Tests write a script into
// memory and point an actor's cursor at it; in mode 1 a group is read, which fills the actor's
// fields, moves the cursor past the group and sets mode 2. The state routine then runs until it is
// done and sets mode 1 again, so that the next group is read. A hit or the player coming near
// moves the cursor to a script of its own and also sets mode 1. Tests that loop over cases reset
// the actor pool or the whole fixture between them, so that one actor is alive at a time.
class ByteScripts : public ScriptActorTest {};

// One expected value in an actor's record: byte offset, width in bytes and value.
struct Field {
  u32 off;
  int width;
  i64 value;
};
// Halfwords are sign-extended, so a speed can be expected as -32, while bytes and words stay
// unsigned. The i64 result keeps an address such as 0x80117E94 positive.
i64 read(Ps1Address r, const Field& f) {
  if (f.width == 1) return ps1_r8(r + f.off);
  if (f.width == 2) return static_cast<i16>(ps1_r16(r + f.off));
  return ps1_r32(r + f.off);
}

TEST_F(ByteScripts, EachCommandWritesItsFields) {
  // Looked up before any command draws from the generator. The chase row expects these two values,
  // each 0 to 63, so the random sequence must stand at the same place when that case runs.
  const i64 r0 = rand_ahead(0) & 0x3F, r1 = rand_ahead(1) & 0x3F;
  struct Case {
    const char* name;
    std::vector<u8> bytes;
    std::vector<Field> fields;
    std::vector<i32> sounds;
  };
  constexpr u32 S = 9, A = 0xAC, SPD = 0x44, T = st19::kActTimer;
  // Operands are scaled. A speed byte counts 16 each, so 0xFE, or -2, gives -32. A stand of 3
  // lasts 3 * 16 = 48 frames, but a timed walk of 6 lasts 6 * 8 = 48. Home offsets count 16 units
  // from 600: 3 gives 648 and 0xFB, or -5, gives 520. A chase radius counts 8, so 12 gives 96.
  // Sound rows are four bytes apart, so row 2 lies at 0x80117E94 when row 0 is at 0x80117E8C.
  // Three about turns from 100 give 6244, which wraps to 2148.
  const std::vector<Case> cases{
      {"stand", {0x01, 7, 3}, {{S, 1, 1}, {A, 1, 7}, {T, 2, 48}, {0x0A, 1, 9}}, {}},
      {"clip with sounds", {0x02, 4, 2}, {{S, 1, 2}, {A, 1, 4}, {0x374, 4, 0x80117E94}, {0x378, 2, 1}, {T, 2, 0}}, {}},
      {"clip 3 while no clip is set", {0x02, 3, 0}, {{A, 1, 3}, {0x374, 4, 0x80117E8C}}, {}},
      {"walk to a home point", {0x03, 1, 0xFE, 3, 0xFB},
       {{S, 1, 3}, {A, 1, 1}, {SPD, 2, -32}, {0x364, 2, 648}, {0x366, 2, 520}, {0x0A, 1, 9}}, {}},
      {"timed walk", {0x04, 1, 5, 6}, {{S, 1, 4}, {A, 1, 1}, {SPD, 2, 80}, {T, 2, 48}}, {}},
      {"jump back", {0x05}, {{S, 1, 5}, {0x0A, 1, 0}, {A, 1, 0}}, {429, 430}},
      {"leap", {0x06}, {{S, 1, 6}, {0x0A, 1, 0}}, {}},
      {"turn to the player", {0x07, 2, 200}, {{S, 1, 7}, {A, 1, 2}, {0x64, 2, 200}}, {}},
      {"chase", {0x08, 2, 10, 12, 1},
       {{S, 1, 8}, {0x0A, 1, 0}, {A, 1, 2}, {SPD, 2, 160}, {0x364, 2, 96}, {0x366, 2, r0}, {0x368, 2, r1},
        {0x374, 4, 0x80117E90}, {0x378, 2, 1}},
       {}},
      {"walk to the player", {0x09, 1, 4, 2, 0xFF},
       {{S, 1, 3}, {0x0A, 1, 9}, {A, 1, 1}, {SPD, 2, 64}, {0x364, 2, 1832}, {0x366, 2, 1784}}, {}},
      {"a plain state", {0x2A}, {{S, 1, 0x2A}, {0x0A, 1, 9}, {A, 1, 0}, {T, 2, 77}}, {}},
      {"no contact", {0x92, 0x2A}, {{kActFlags, 1, 2}, {kActSphereValue, 4, 0x4800001}}, {}},
      {"no contact, other sphere", {0x93, 0x2A}, {{kActFlags, 1, 2}, {kActSphereValue, 4, 0x5800001}}, {}},
      {"contact again", {0x93, 0x94, 0x2A}, {{kActFlags, 1, 0}, {kActSphereValue, 4, 0x4800000}}, {}},
      {"about turns", {0x95, 0x95, 0x95, 0x2A}, {{0x56, 2, 2148}}, {}},
      {"unknown control bytes", {0x8F, 0xA0, 0x2A}, {{S, 1, 0x2A}, {0x56, 2, 100}, {kActFlags, 1, 0}}, {}},
  };
  for (const Case& c : cases) {
    SetUp();
    states(false);
    const Ps1Address r = started(600, 600, kScripts);
    std::vector<u8> bytes = c.bytes;
    // Each group needs a closing byte with bit 6 set; the reader consumes it, so the cursor ends
    // just past it.
    bytes.push_back(0x40);
    for (u32 i = 0; i < bytes.size(); ++i) ps1_w8(kScripts + i, bytes[i]);
    // The seeds 9, 100 and 77 tell a field that was cleared from one left alone: a stand keeps the
    // 9, a jump back turns it into 0.
    ps1_w8(r + 0x0A, 9);
    ps1_w16(r + 0x56, 100);
    ps1_w16(r + st19::kActTimer, 77);
    kit_take_sounds();
    st19::St19_read_actor_script_commands(r);
    EXPECT_EQ(mode(r), 2) << c.name;
    EXPECT_EQ(cursor(r), kScripts + bytes.size()) << c.name;
    for (const Field& f : c.fields) EXPECT_EQ(read(r, f), f.value) << c.name << " +0x" << std::hex << f.off;
    EXPECT_EQ(kit_take_sounds(), c.sounds) << c.name;
  }
}

TEST_F(ByteScripts, ClipThreeKeepsAClipAlreadySet) {
  states(false);
  // Clip 3 gives way to a clip already playing, so 6 stays; clip 2 replaces it. With clip 0, as in
  // the table above, clip 3 is set too.
  for (const auto& [clip, kept] : std::vector<std::pair<u8, u8>>{{3, 6}, {2, 2}}) {
    const Ps1Address r = started(600, 600, kScripts);
    script(kScripts, {0x02, clip, 0, 0x40});
    ps1_w8(r + 0xAC, 6);
    st19::St19_read_actor_script_commands(r);
    EXPECT_EQ(ps1_r8(r + 0xAC), kept) << int(clip);
    frame();  // the actor is freed with the pool's next reset
    Pool_reset_actor_pools(1);
  }
}

TEST_F(ByteScripts, GroupsEndOnlyOnABit6ByteAfterACommand) {
  // start and end are offsets from kScripts, for the cursor before and after the read. A player_dx
  // of 1200 also moves the player 1200 away in z; other values keep the player on the actor's z.
  struct Case {
    const char* name;
    std::vector<u8> bytes;
    u32 start;
    i32 player_dx;
    u8 state;
    u32 end;
  };
  // A jump counts from its operand byte: in the third row the operand at offset 1 holds 3, which
  // leads to offset 4, an end byte, so the cursor stops at 5. In the fourth, 0xFD at offset 3 is
  // -3 and leads back to 0. The last two rows show the half-open range of the skip: a player at
  // -100 skips the walk, one at +100 does not.
  const std::vector<Case> cases{
      {"two commands", {0x92, 0x2B, 0x40, 0x2C, 0x40}, 0, 1200, 0x2B, 3},
      {"a state byte with bit 6 begins a group", {0x41, 0x40}, 0, 1200, 0x41, 2},
      {"a jump onto an end byte ends at once", {0x90, 0x03, 0x2B, 0x40, 0x40}, 0, 1200, 0x11, 5},
      {"a backward jump", {0x2D, 0x40, 0x90, 0xFD}, 2, 1200, 0x2D, 2},
      {"a walk skipped with the byte after it", {0x03, 1, 2, 3, 4, 0x40, 0x2E, 0x40}, 0, -100, 0x2E, 8},
      {"a walk at 100 units is no skip", {0x03, 1, 2, 3, 4, 0x40, 0x2E, 0x40}, 0, 100, 3, 6},
  };
  states(false);
  for (const Case& c : cases) {
    const Ps1Address r = started(600, 600, kScripts + c.start);
    for (u32 i = 0; i < c.bytes.size(); ++i) ps1_w8(kScripts + i, c.bytes[i]);
    // State 0x11 and clip 5 are seeds; seeing them afterwards proves that nothing was written.
    ps1_w8(r + 9, 0x11);
    ps1_w8(r + 0xAC, 5);
    ps1_w8(r + kActReactions, 0);  // the player beside it redirects nothing
    player_at(600 + c.player_dx, -1, 600 + (c.player_dx == 1200 ? 1200 : 0));
    st19::St19_read_actor_script_commands(r);
    EXPECT_EQ(state(r), c.state) << c.name;
    EXPECT_EQ(cursor(r), kScripts + c.end) << c.name;
    EXPECT_EQ(mode(r), 2) << c.name;
    EXPECT_EQ(ps1_r8(r + 0xAC), c.state == 3 ? 1 : 5) << c.name << ": a skipped walk writes nothing";
    Pool_reset_actor_pools(1);
  }
}

TEST_F(ByteScripts, RandomJumpTakesTheCurrentTable) {
  states(false);
  auto& row = ps1_rec<st19::ProximityActorRow>(st19::kProximityActorRows);
  // Each of the four scripts sets a different state, 0x20 to 0x23, so the state alone tells which
  // one was picked.
  for (u32 i = 0; i < 4; ++i) script(row.near[i], {c_u8(0x20 + i), 0x40});
  for (int n = 0; n < 6; ++n) {
    const Ps1Address r = started(600, 600, kScripts);
    // The near table starts 0x10 into the row, after the four idle pointers.
    ps1_w32(r + st19::kActRandomTable, st19::kProximityActorRows + 0x10);
    script(kScripts, {0x91});
    // Must be read before the call, which draws the same random number itself; its low two bits
    // choose the script.
    const u32 pick = rand_ahead(0) & 3;
    st19::St19_read_actor_script_commands(r);
    EXPECT_EQ(state(r), 0x20 + pick);
    EXPECT_EQ(cursor(r), row.near[pick] + 2);
    Pool_reset_actor_pools(1);
  }
}

TEST_F(ByteScripts, LongGroupsReadAndAnEndlessOneStops) {
  states(false);
  const Ps1Address r = started(600, 600, kScripts);
  // 255 about turns and one state command make 256 commands, the longest group the reader accepts.
  for (u32 i = 0; i < 255; ++i) ps1_w8(kScripts + i, 0x95);
  script(kScripts + 255, {0x2A, 0x40});
  const i32 yaw = h(r + 0x56);
  st19::St19_read_actor_script_commands(r);
  EXPECT_EQ(state(r), 0x2A);
  // An odd number of half turns leaves one: 254 of them cancel out.
  EXPECT_EQ(h(r + 0x56), c_angle(yaw + 2048));
  ps1_w8(r + 8, 1);
  ps1_w32(r + kActCursor, kScripts + 0x200);
  // 0xFE is -2 from offset 2, back to the first byte, so no end byte is ever reached. A pass is
  // two commands, and 128 passes reach the limit.
  script(kScripts + 0x200, {0x92, 0x90, 0xFE});
  // The death check runs the call in a child process, so the abort does not end the test program.
  EXPECT_DEATH(st19::St19_read_actor_script_commands(r), "script actor 0x.*: no group end within 256 commands \\(cursor 0x80119600\\)");
}

TEST_F(ByteScripts, PositionBoxIsHalfOpen) {
  struct Case {
    i32 x, z;
    i32 expect;
  };
  // Packs a point as the box test takes it, x in the low half and z in the high half.
  auto pk = [](i32 x, i32 z) { return static_cast<u32>(c_u16(x)) | static_cast<u32>(c_u16(z)) << 16; };
  // The lower edge is inside and the upper edge outside: -100 passes and 100 does not. The offset
  // -32768 is there because its negation does not fit in 16 bits, so a test by absolute value in a
  // halfword would let it through.
  for (const Case& c : std::vector<Case>{{-100, 0, 1}, {99, 0, 1}, {100, 0, 0}, {0, -30, 1}, {0, 30, 0},
                                         {-101, 0, 0}, {-32768, 5, 0}, {50, 29, 1}})
    EXPECT_EQ(st19::St19_pos_in_xz_box(pk(1000 + c.x, -2000 + c.z), pk(1000, -2000), 100, 30), c.expect)
        << c.x << "," << c.z;
}

TEST_F(ByteScripts, ObstacleBoxSendsEachAxisBack) {
  ps1_w16(st19::kObstacleCentreX, 1000);
  ps1_w16(st19::kObstacleCentreZ, 1000);
  // Old position, new position, then the expected result and final position. In the result, bit 0
  // means x was sent back and bit 1 means z was.
  struct Case {
    i32 px, pz, nx, nz;
    i32 result, x, z;
  };
  // The rows fit a test of each new coordinate against the old value of the other. The diagonal
  // step from 800, 700 to 900, 800 passes because 900, 700 and 800, 800 are both outside. The last
  // two rows place the upper x edge: 1170 is free and 1169 blocked, 170 from the centre.
  for (const Case& c : std::vector<Case>{{800, 1000, 900, 1000, 1, 800, 1000},
                                         {1000, 700, 1000, 800, 2, 1000, 700},
                                         {800, 700, 900, 800, 0, 900, 800},
                                         {900, 900, 910, 910, 3, 900, 900},
                                         {1180, 1000, 1170, 1000, 0, 1170, 1000},
                                         {1180, 1000, 1169, 1000, 1, 1180, 1000}}) {
    const Ps1Address r = actor(c.nx, c.nz);
    ps1_w16(r + 0x2C, c_u16(c.px));
    ps1_w16(r + 0x30, c_u16(c.pz));
    // The old position also exists in 16.16 form; restoring an axis must bring back both copies,
    // which the last checks compare.
    ps1_w32(r + 0x34, static_cast<u32>(c.px) << 16);
    ps1_w32(r + 0x3C, static_cast<u32>(c.pz) << 16);
    EXPECT_EQ(st19::St19_restore_blocked_actor_axes(r), c.result) << c.nx << "," << c.nz;
    EXPECT_EQ(h(r + 0x14), c.x);
    EXPECT_EQ(h(r + 0x18), c.z);
    EXPECT_EQ(static_cast<i32>(ps1_r32(r + 0x1C)) >> 16, c.x);
    EXPECT_EQ(static_cast<i32>(ps1_r32(r + 0x24)) >> 16, c.z);
    Pool_reset_actor_pools(1);
  }
}

// ---- events ----

TEST_F(ByteScripts, PlayerComingNearRedirectsWhileReactionsLast) {
  // near is the expected near flag and redirect whether the cursor moves; they differ when no
  // reactions are left.
  struct Case {
    const char* name;
    i32 px, pz;
    u8 clip, action, reactions, state;
    bool near, redirect;
  };
  // Inside the near box, a playing clip or player action 2, 3 or 7 raises the flag, while action 6
  // or standing does not. States 5 and 6 ignore the player altogether. With no reactions left the
  // flag still rises but the script goes on.
  const std::vector<Case> cases{
      {"a clip set", 700, 700, 1, 0, 1, 1, true, true},
      {"player action 2", 700, 700, 0, 2, 1, 1, true, true},
      {"player action 3", 700, 700, 0, 3, 1, 1, true, true},
      {"player action 7", 700, 700, 0, 7, 1, 1, true, true},
      {"player action 6", 700, 700, 0, 6, 1, 1, false, false},
      {"no clip, standing player", 700, 700, 0, 0, 1, 1, false, false},
      {"outside the near box", 950, 600, 1, 0, 1, 1, false, false},
      {"no reactions left", 700, 700, 1, 0, 0, 1, true, false},
      {"jumping back", 700, 700, 1, 0, 1, 5, false, false},
      {"leaping", 700, 700, 1, 0, 1, 6, false, false},
  };
  states(false);
  for (const Case& c : cases) {
    const Ps1Address r = started(600, 600, kScripts);
    ps1_w8(r + 8, 2);
    ps1_w8(r + 9, c.state);
    ps1_w8(r + 0xAC, c.clip);
    ps1_w8(r + kActReactions, c.reactions);
    player_at(c.px, -1, c.pz);
    player_action(c.action);
    // Saved before the call, to check that a case without a redirect keeps its table.
    const u32 idle = table(r);
    st19::Stg_select_proximity_actor_cues(r);
    EXPECT_EQ(ps1_r8(r + kActFlags) & 1, c.near ? 1 : 0) << c.name;
    EXPECT_EQ(cursor(r), c.redirect ? st19::kScriptPlayerNearAddr : kScripts) << c.name;
    EXPECT_EQ(table(r), c.redirect ? st19::kProximityActorRows + 0x10 : idle) << c.name;
    // Mode 1 makes the new script be read; mode 2 means the current state keeps running.
    EXPECT_EQ(mode(r), c.redirect ? 1 : 2) << c.name;
    Pool_reset_actor_pools(1);
  }
}

TEST_F(ByteScripts, NearFlagClearsOnlyWhenThePlayerLeavesTheHomeBox) {
  states(false);
  const Ps1Address r = started(600, 600, kScripts);
  ps1_w8(r + 8, 2);
  ps1_w8(r + kActFlags, 1);
  // Starts on the hit table so that the return to the row's first table can be seen.
  ps1_w32(r + st19::kActRandomTable, st19::kProximityActorRows + 0x20);
  // Far from the actor but inside its home box: kept.
  place(r, 1500, -1, 1500);
  player_at(1550, -1, 1550);
  st19::Stg_select_proximity_actor_cues(r);
  EXPECT_EQ(ps1_r8(r + kActFlags), 1);
  // 1600 is 1000 from the home x of 600 and counts as outside, while 1550, at 950, was inside.
  player_at(1600, -1, 1550);
  st19::Stg_select_proximity_actor_cues(r);
  EXPECT_EQ(ps1_r8(r + kActFlags), 0);
  EXPECT_EQ(table(r), st19::kProximityActorRows);
  EXPECT_EQ(mode(r), 2) << "leaving redirects nothing";
  // Near the moved actor but outside its home box: no new reaction.
  st19::Stg_select_proximity_actor_cues(r);
  // The player is still only 100 units from the actor in x, so nearness alone does not raise the
  // flag again.
  EXPECT_EQ(ps1_r8(r + kActFlags), 0);
}

TEST_F(ByteScripts, HitRedirectsInEveryState) {
  states(false);
  // The second row shows that a hit gets through with no reactions left and in the middle of a
  // jump back, which the player's approach does not. The third still redirects the cursor but
  // keeps the current table.
  for (const auto& [reactions, st, hit_table] :
       std::vector<std::tuple<u8, u8, bool>>{{1, 1, true}, {0, 5, true}, {2, 6, false}}) {
    const Ps1Address r = started(600, 600, kScripts);
    ps1_w8(r + 8, 2);
    ps1_w8(r + 9, st);
    ps1_w8(r + kActReactions, reactions);
    // The word is little-endian, so 0x08 in its last byte is bit 27 of the hit word.
    ps1_w8(r + st19::kActHitWord + 3, 0x08);
    st19::Stg_select_proximity_actor_cues(r);
    EXPECT_EQ(cursor(r), st19::kScriptHitAddr);
    EXPECT_EQ(mode(r), 1);
    EXPECT_EQ(table(r), hit_table ? st19::kProximityActorRows + 0x20 : st19::kProximityActorRows) << int(reactions);
    Pool_reset_actor_pools(1);
  }
}

// ---- start and frames ----

TEST_F(ByteScripts, StartBindsHomeAndSphereAndReadsTheStartScript) {
  // The obstacle flag goes up only if the entry is present and names stage 0x19, area 3; the next
  // test breaks each of the three in turn.
  ps1_w8(kGameKind17Present, 1);
  ps1_w8(kGameKind17Stage, 0x19);
  ps1_w8(kGameKind17Area, 0x03);
  script(st19::kScriptStartAddr, {0x01, 0, 2, 0x40});
  const Ps1Address r = actor(600, 700);
  ps1_w16(r + 0x56, 1234);
  ps1_w32(r + kActBlocked, 7);
  // The first frame only binds the actor and leaves mode 1; the start script is read on the
  // second.
  frame();
  EXPECT_EQ(ps1_r8(r) & 2, 2);
  EXPECT_EQ(mode(r), 1);
  EXPECT_EQ(ps1_r8(r + kActReactions), 1);
  EXPECT_EQ(ps1_r32(r + kActSphereValue), 0x4800000u);
  EXPECT_EQ(ps1_r32(r + 0x78), st19::kProximityProbe);
  EXPECT_EQ(h(r + st19::kActHome), 600);
  EXPECT_EQ(h(r + st19::kActHome + 4), 700);
  EXPECT_EQ(h(r + st19::kActHomeYaw), 1234);
  EXPECT_EQ(table(r), st19::kProximityActorRows);
  EXPECT_EQ(ps1_r8(st19::kObstacleFlag), 1);
  EXPECT_EQ(ps1_r16(r + 0x158), 0x200);
  EXPECT_EQ(ps1_r16(r + 0x15E), 0x4210);
  EXPECT_EQ(spheres(), std::vector<std::string>{"8000/60 04800000 g" + std::to_string(ps1_r8(r + 1))});
  frame();
  EXPECT_EQ(state(r), 1);
  EXPECT_EQ(mode(r), 2);
  // The script's operand 2 gives 32 frames, and one has already been counted off.
  EXPECT_EQ(timer(r), 31) << "read and performed in one frame";
}

TEST_F(ByteScripts, OtherStageEntriesLeaveTheObstacleOff) {
  for (const auto& [present, stage, area] : std::vector<std::tuple<u8, u8, u8>>{{0, 0x19, 3}, {1, 0x18, 3}, {1, 0x19, 2}}) {
    // The fixture is not set up again between rows, so the flag is cleared by hand.
    ps1_w8(st19::kObstacleFlag, 0);
    ps1_w8(kGameKind17Present, present);
    ps1_w8(kGameKind17Stage, stage);
    ps1_w8(kGameKind17Area, area);
    actor(600, 600);
    frame();
    EXPECT_EQ(ps1_r8(st19::kObstacleFlag), 0);
    Pool_reset_actor_pools(1);
  }
}

TEST_F(ByteScripts, ActorsFarFromThePlayerKeepTheirState) {
  // The range is half-open like the position box: -8000 still runs, +8000 does not.
  for (const auto& [dx, runs] : std::vector<std::pair<i32, bool>>{{8000, false}, {7999, true}, {-8000, true}, {-8001, false}}) {
    const Ps1Address r = started(600, 600, kScripts);
    script(kScripts, {0x01, 0, 3, 0x40});
    frame();
    // 3 * 16 = 48 less the frame just run. Five more frames leave 42 if the actor runs and 47 if
    // it is held.
    ASSERT_EQ(timer(r), 47);
    player_at(600 + dx, -1, 600);
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(timer(r), runs ? 42 : 47) << dx;
    EXPECT_EQ(state(r), 1);
    Pool_reset_actor_pools(1);
  }
}

TEST_F(ByteScripts, WalkToAHomePointStopsWithin40Units) {
  const Ps1Address r = started(600, 600, kScripts);
  // Facing -z, 8 units a frame: it turns toward +x on the way.
  script(kScripts, {0x03, 1, 8, 20, 0, 0x40, 0x2A, 0x40});
  int frames = 0;
  // State 0x2A belongs to the group after the walk, so reaching it means the walk has ended.
  for (; frames < 120 && state(r) != 0x2A; ++frames) frame();
  EXPECT_LT(frames, 100);
  // The target x is 600 + 20 * 16 = 920, so stopping within 40 units gives 880 to 960.
  EXPECT_GE(h(r + 0x14), 880);
  EXPECT_LT(h(r + 0x14), 960);
  EXPECT_NEAR(h(r + 0x18), 600, 40);
  EXPECT_EQ(h(r + 0x16), -1);
}

TEST_F(ByteScripts, WalksEndWhenBlockedOrBesideThePlayer) {
  struct Case {
    const char* name;
    StgRoutine* state;
    u32 blocked;
    i32 player_dx;
    i16 timer;
    bool done;
  };
  // A walk ends if any blocked bits are set or the player is within 100 units: 99 ends it and 100
  // does not. A timer of 1 ends the timed walk on that call, one of 2 does not.
  const std::vector<Case> cases{
      {"walk on", st19::St19_steer_actor_toward_waypoint, 0, 1000, 0, false},
      {"walk blocked", st19::St19_steer_actor_toward_waypoint, 0x300, 1000, 0, true},
      {"walk beside the player", st19::St19_steer_actor_toward_waypoint, 0, -60, 0, true},
      {"walk 100 from the player", st19::St19_steer_actor_toward_waypoint, 0, 100, 0, false},
      {"timed walk on", st19::St19_step_actor_ground_countdown, 0, 1000, 2, false},
      {"timed walk's last frame", st19::St19_step_actor_ground_countdown, 0, 1000, 1, true},
      {"timed walk blocked", st19::St19_step_actor_ground_countdown, 0xC00, 1000, 5, true},
      {"timed walk beside the player", st19::St19_step_actor_ground_countdown, 0, 99, 5, true},
  };
  for (const Case& c : cases) {
    const Ps1Address r = started(600, 600, kScripts);
    ps1_w8(r + 8, 2);
    ps1_w16(r + 0x44, 16);
    // The target is 600 units off and the speed of 16 is one unit a frame, so arriving cannot be
    // what ends a walk here.
    ps1_w16(r + st19::kActTargetX, 1200);
    ps1_w16(r + st19::kActTargetZ, 600);
    ps1_w32(r + kActBlocked, c.blocked);
    ps1_w16(r + st19::kActTimer, c_u16(c.timer));
    player_at(600 + c.player_dx, -1, 600);
    c.state(r);
    EXPECT_EQ(mode(r), c.done ? 1 : 2) << c.name;
    Pool_reset_actor_pools(1);
  }
}

TEST_F(ByteScripts, TimedWalkRunsItsFrames) {
  const Ps1Address r = started(600, 600, kScripts);
  script(kScripts, {0x04, 1, 16, 2, 0x40, 0x2A, 0x40});
  ps1_w16(r + 0x56, 1024);
  int frames = 0;
  for (; frames < 40 && state(r) != 0x2A; ++frames) frame();
  EXPECT_EQ(frames, 17) << "read in the first frame, then 16 frames of walking";
  // 16 * 16 = 256 sixteenths is 16 units a frame, over 2 * 8 = 16 frames. Summing both axes leaves
  // the direction of yaw 1024 open.
  EXPECT_EQ(std::abs(h(r + 0x14) - 600) + std::abs(h(r + 0x18) - 600), 256);
}

TEST_F(ByteScripts, JumpBackArcsLandsAndUsesUpTheReaction) {
  const Ps1Address r = started(1000, 1000, kScripts);
  // The stand after the jump lasts 160 frames, long enough for the actor to stay in state 1
  // through the checks that follow.
  script(kScripts, {0x05, 0x40, 0x01, 0, 10, 0x40});
  player_at(1300, -1, 1000);
  kit_take_sounds();
  frame();
  EXPECT_EQ(kit_take_sounds(), (std::vector<i32>{429, 430}));
  EXPECT_EQ(ps1_r8(r + kActReactions), 0);
  EXPECT_EQ(spheres().size(), 0u) << "no hit sphere once the reaction is used";
  EXPECT_EQ(ps1_r8(r + 0xAC), 5);
  // Starts at 1 because one frame has already run.
  int top = 0, frames = 1;
  std::vector<u8> clips;
  for (; frames < 80 && state(r) == 5; ++frames) {
    frame();
    // Up is negative y, so the highest point is the minimum.
    top = std::min(top, h(r + 0x16));
    if (clips.empty() || clips.back() != ps1_r8(r + 0xAC)) clips.push_back(ps1_r8(r + 0xAC));
  }
  EXPECT_EQ(state(r), 1);
  // The final 0 is the clip of the stand group, read once the jump has landed.
  EXPECT_EQ(clips, (std::vector<u8>{5, 6, 0}));
  EXPECT_LT(top, -40);
  EXPECT_EQ(h(r + 0x16), -1);
  EXPECT_LT(h(r + 0x14), 1000) << "it jumps away from the player";
  // The player coming near no longer redirects it; a hit does.
  player_at(1050, -1, 1000);
  // Action 7 beside the actor would redirect it if a reaction were left.
  player_action(7);
  frame();
  EXPECT_EQ(state(r), 1);
  EXPECT_NE(cursor(r), st19::kScriptPlayerNearAddr);
  // A hit does not depend on the reaction count, so this still takes the cursor.
  ps1_w8(r + st19::kActHitWord + 3, 0x08);
  frame();
  EXPECT_EQ(cursor(r), st19::kScriptHitAddr);
}

TEST_F(ByteScripts, LeapFollowsItsFrameTable) {
  const Ps1Address r = started(600, 600, kScripts);
  script(kScripts, {0x06, 0x40, 0x2A, 0x40});
  std::vector<std::pair<int, u8>> clips;
  std::vector<i32> ys;
  for (int f = 0; f < 40 && state(r) != 0x2A; ++f) {
    frame();
    if (clips.empty() || clips.back().second != ps1_r8(r + 0xAC)) clips.push_back({f, ps1_r8(r + 0xAC)});
    ys.push_back(h(r + 0x16));
  }
  // Each pair is the frame and the clip that began on it.
  EXPECT_EQ(clips, (std::vector<std::pair<int, u8>>{{0, 9}, {7, 10}, {15, 11}}));
  // 27 steps and one frame that reads the next group make 28.
  EXPECT_EQ(ys.size(), 28u) << "steps 0 to 26, then the next group";
  EXPECT_EQ(ys[6], -1);
  EXPECT_EQ(ys[7], -1 - 18) << "-288 sixteenths";
  EXPECT_EQ(ys[26], -1) << "on the ground at its end";
  EXPECT_EQ(h(r + 0x14) - 600 != 0 || h(r + 0x18) - 600 != 0, true);
}

TEST_F(ByteScripts, TurnEndsWhenFacingThePlayer) {
  const Ps1Address r = started(600, 600, kScripts);
  script(kScripts, {0x07, 0, 64, 0x40, 0x2A, 0x40});
  player_at(600, -1, 1500);
  int frames = 0;
  for (; frames < 80 && state(r) != 0x2A; ++frames) frame();
  EXPECT_EQ(state(r), 0x2A);
  // Rules out a turn that ends at once without having turned.
  EXPECT_GT(frames, 2);
  // A result of 0 means no turn is left between the actor's yaw and the direction to the player.
  EXPECT_EQ(func_80031BEC(r + 0x14, kPlayerRecordAddr + 0x14, h(r + 0x56), 4096), 0);
}

TEST_F(ByteScripts, ChaseRunsItsSoundRowsAndStopsAtTheRadius) {
  // Each row holds a sound in its low half and the frames to wait in its high half; sound 0 is
  // silent. 0xFFFF steps back by its high half, so row 3 less 2 returns to row 1 and not to row 2,
  // which is why 301 sounds on frame 5 and next on frame 8.
  kit_words(st19::kActorSoundRows, {300 | 3u << 16, 0 | 2u << 16, 301 | 1u << 16, 0xFFFF | 2u << 16});
  const Ps1Address r = started(600, 600, kScripts);
  script(kScripts, {0x08, 1, 10, 16, 0, 0x40, 0x2A, 0x40});
  ps1_w8(r + kActReactions, 0);  // coming near the player redirects nothing
  player_at(1000, -1, 700);
  std::vector<std::pair<int, i32>> sounds;
  int f = 0;
  for (; f < 100 && state(r) != 0x2A; ++f) {
    // Emptied before each frame, so that a sound is recorded with the frame that played it.
    kit_take_sounds();
    frame();
    for (const i32 s : kit_take_sounds()) sounds.push_back({f, s});
  }
  ASSERT_EQ(state(r), 0x2A);
  // The actor aims at the player's position plus the two random offsets stored in its record, so
  // the distance is measured from there. The radius is 16 * 8 = 128.
  const i32 dx = h(r + 0x14) - (1000 + h(r + 0x366)), dz = h(r + 0x18) - (700 + h(r + 0x368));
  EXPECT_LT(dx * dx + dz * dz, 128 * 128);
  ASSERT_GE(sounds.size(), 3u);
  // Row 0 in frame 0, row 1 silent 3 frames on, row 2 2 frames later, then back to row 1.
  EXPECT_EQ(sounds[0], (std::pair<int, i32>{0, 300}));
  EXPECT_EQ(sounds[1], (std::pair<int, i32>{5, 301}));
  EXPECT_EQ(sounds[2], (std::pair<int, i32>{8, 301}));
}

TEST_F(ByteScripts, ChaseOutOfTheHomeBoxGoesHome) {
  auto& row = ps1_rec<st19::ProximityActorRow>(st19::kProximityActorRows);
  // Shrinks the home box to 200 units, so the actor leaves it at x = 800 while the player waits
  // beyond at 1200.
  row.home_x = row.home_z = 200;
  const Ps1Address r = started(600, 600, kScripts);
  script(kScripts, {0x08, 1, 20, 2, 0, 0x40});
  ps1_w32(r + st19::kActRandomTable, st19::kProximityActorRows + 0x10);
  ps1_w16(r + 0x56, 3072);  // facing +x
  player_at(1200, -1, 600);
  // The way-home script's first group is four bytes long, so this cursor means that it has been
  // read.
  for (int f = 0; f < 60 && cursor(r) != st19::kScriptBackHomeAddr + 4; ++f) frame();
  EXPECT_EQ(cursor(r), st19::kScriptBackHomeAddr + 4);
  EXPECT_EQ(state(r), 1);
  EXPECT_EQ(table(r), st19::kProximityActorRows);
  EXPECT_GE(h(r + 0x14), 800);
}

TEST_F(ByteScripts, SoundClipStateTicksFromItsSecondFrameUntilTheClipEnds) {
  // The clip command names row 2, so the two empty rows are passed over. The last row steps back
  // two, from 4 to 2, and the two sounds alternate.
  kit_words(st19::kActorSoundRows, {0, 0, 310 | 1u << 16, 311 | 1u << 16, 0xFFFF | 2u << 16});
  const Ps1Address r = started(600, 600, kScripts);
  script(kScripts, {0x02, 1, 2, 0x40, 0x2A, 0x40});
  std::vector<std::pair<int, i32>> sounds;
  int f = 0;
  for (; f < 20 && state(r) != 0x2A; ++f) {
    kit_take_sounds();
    frame();
    for (const i32 s : kit_take_sounds()) sounds.push_back({f, s});
  }
  // Frame 0 starts the clip; frame 4 sees its end after its tick; frame 5 reads on.
  EXPECT_EQ(sounds, (std::vector<std::pair<int, i32>>{{1, 310}, {2, 311}, {3, 310}, {4, 311}}));
  // f is one more than the last frame run, so 6 means that frames 0 to 5 ran.
  EXPECT_EQ(f, 6);
}

}  // namespace
