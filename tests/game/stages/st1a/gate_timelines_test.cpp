// The finale's and the arena intro's cue handlers on stage 0x1A: what each
// writes on which frame of its row (the cast hidden, shown, placed, freed and
// driven through its state byte, spawns, the player's pose and his
// byte-script pair, moves between areas, backdrop layers, the light effect,
// screen tiles and the red disc, data packs and streams, the skip windows and
// the mixer's master setting), and both scenes played through their
// controllers to their end and skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/stages/st1a/st1a.h"
#include "tests/game/kit/scene_kit.h"
#include "tests/game/stage/objects/object_fixture.h"
#include "tests/game/stages/st1a/screen_chain.h"

namespace {

using namespace st1a;

// Test tables lie below the frame's primitive area, which a long scene fills.
constexpr Ps1Address kKind20 = 0x80158000, kScripts = 0x80159000;
// The ramp byte counts the frames of a screen fade. The rows tabled below fit a darkening tile of
// twice the ramp and a lightening one of 50 less twice the ramp: at ramp 25 they draw 50 and 0,
// the byte goes to 26, and the row leaves cue-step 0.
constexpr Ps1Address kArenaIntroControl = 0x801396FC, kRamp = 0x80139734, kVolume = 0x800AD144;
// Sixteen i16 heights, which SetUp fills with 3 * i. The four tabled frames of finale row 22 fit
// -193 plus entry (frame - 2) mod 16: frame 2 takes entry 0 and gives -193, frame 89 entry 7 and
// -172, frame 90 entry 8 and -169.
constexpr Ps1Address kBobHeights = 0x801315A0;

// Where a scene's byte-script pair lives: its two tables and the work's
// script words and cursors.
struct PairWork {
  Ps1Address table_a, table_b, script_a, script_b, values;  // six bytes of values and cursors
  u32 entries_a, entries_b;  // the room each table has before the next stage data
};
// Table A's 24 words end exactly where table B starts (0x801314EC + 0x60), and table B's 21 words
// end at kBobHeights, so one entry more in either would overwrite its neighbour.
constexpr PairWork kFinalePair{0x801314EC, 0x8013154C, 0x80139724, 0x80139728, 0x8013972C, 24, 21};
// Table A's 18 words end at table B, and B's 4 words end at 0x8012F7A4, where the spawn record of
// the arena intro's lead lies.
constexpr PairWork kArenaPair{0x8012F74C, 0x8012F794, 0x80139708, 0x8013970C, 0x80139700, 18, 4};
// The script both halves run before a row selects one: 0x33, held.
constexpr Ps1Address kHeldScript = kScripts + 0x200;

// The record classes a slot of the cast can hold.
enum class Cls : u8 { A20, A40, A60, Prop };

// A handler test passes through this fixture in one direction: cast() builds the scene work and
// its records, play_case() applies a Before, call() plants marker values and takes snap(), the
// handler runs, and writes() turns the differences into one string for the comparison. snap() has
// to be the last step before the handler, since whatever changes after it is reported as the
// handler's work.
class Timelines : public ObjectTest {
 protected:
  // The framework runs this once a test, and play_case() and the scene tests call it again for
  // each of their cases. It therefore has to lay every table it relies on afresh rather than count
  // on clean memory.
  void SetUp() override {
    ObjectTest::SetUp();
    kit_stage(0x1A, 0);
    // The assignment destroys the previous case's row set before the new one is filled and
    // installed, so the order add, then install, applies to the new set alone.
    rows_ = std::make_unique<KitRows>();
    rows_->add(kKitIdleActorRow, kit_idle_actor, "idle_actor");
    rows_->install();
    game_block().stage = 0x1A;
    game_block().mode = 1;
    kit_idle_class20_kinds(kScratchKindTable20, kKind20);
    // Write and head pointers that are equal mean an empty queue, which handlers that wait for the
    // disc take as idle. Before::busy makes a request wait by moving the write pointer 16 bytes
    // past the head.
    ps1_w32(kDiscQueueWritePtr, kDiscQueueAddr);
    ps1_w32(kDiscQueueHeadPtr, kDiscQueueAddr);
    // Script i of table A shows 0x10 + i, of table B 0x40 + i, each held.
    for (const PairWork& p : {kFinalePair, kArenaPair}) {
      // Scripts are laid for the largest table, 24 entries, and shared by both pairs. They lie 4
      // bytes apart, so A's end at +0x60, clear of B's at +0x100, and an index can be worked back
      // from an address.
      for (u32 i = 0; i < 24; ++i) {
        const Ps1Address a = kScripts + 4 * i, b = kScripts + 0x100 + 4 * i;
        // The room check matters most for the arena's table B: its fifth entry would fall on the
        // lead's spawn record and later ones on the spawn records laid further down.
        if (i < p.entries_a) ps1_w32(p.table_a + 4 * i, a);
        if (i < p.entries_b) ps1_w32(p.table_b + 4 * i, b);
        kit_bytes(a, std::vector<u8>{c_u8(0x10 + i), 0x7E}.data(), 2);
        kit_bytes(b, std::vector<u8>{c_u8(0x40 + i), 0x7E}.data(), 2);
      }
    }
    // Its value, 0x33 (51), lies outside both ranges, 0x10 to 0x27 for A and 0x40 to 0x57 for B,
    // so a cell showing 51 comes from a half the row left alone.
    kit_bytes(kHeldScript, std::vector<u8>{0x33, 0x7E}.data(), 2);
    // The finale's spawns fill slots 20 upward, but the record the second
    // half turns, a prop in slot 0; the arena intro's fill the slots their
    // handlers then drive.
    spawn(0x80130520, 20);
    spawn(0x80130534, 20);
    // Nine records, 20 bytes apart, for slots 20 to 28. Row 04 spawns them in one frame, and the
    // finale play later looks at slot 25 to see that one lives through the area moves.
    for (u32 i = 0; i < 9; ++i) spawn(0x80130548 + 20 * i, c_u8(20 + i));
    for (const Ps1Address a : {0x801305FCu, 0x80130610u, 0x80130638u, 0x8013064Cu}) spawn(a, 20);
    spawn(0x80130660, 21);
    // This is the prop that row 14 puts into slot 0 in place of the actor there; its class has to
    // be 0xE0 because writes() and the handler's turn steps are then checked on a prop.
    spawn(0x80130624, 0, 0xE0);
    spawn(0x8012F7B8, 20);
    spawn(0x8012F7CC, 2, 0xE0);
    spawn(0x8012F7E0, 1, 0xE0);
    spawn(0x8012F7F4, 1, 0xE0);
    // Slots 1 to 7, of which only the last is a prop. The run ends at 0x8012F894, the address
    // TimelinePlay uses for the arena intro's camera script.
    for (u32 i = 0; i < 7; ++i) spawn(0x8012F808 + 20 * i, c_u8(1 + i), i == 6 ? 0xE0 : 0x20);
    fade_kit::lay_tables();
    fade_kit::clear();
    // Steps of 3 give each of the 16 entries a height of its own, so reading the wrong entry
    // changes the expected position.
    for (u32 i = 0; i < 16; ++i) ps1_store<i16>(kBobHeights + 2 * i, c_s16(3 * i));
    ps1_store<i16>(kVolume, 127);
    // The XA tables of stream group 2: every file is disc file 30.
    kit_words(kXaGroupFileTable + 8, {0x80090000});
    kit_words(kXaGroupEntryTable + 8, {0x80090100});
    for (u32 i = 0; i < 0x40; ++i) {
      ps1_w32(0x80090000 + 4 * i, 30);
      ps1_w32(0x80090100 + 4 * i, 0x80090400);
    }
  }
  static void spawn(Ps1Address at, u8 slot, u8 pool = 0x20) {
    // The record is zeroed before its four fields are set, so a state, turn or az that writes()
    // reports beside a spawn did not come from here.
    auto& s = ps1_rec<SceneSpawnRecord>(at);
    s = {};
    s.slot = slot;
    s.kind = 0x50;
    s.pool_class = pool;
    s.y = -1;
  }
  // The cast: slots 0 to last hold records of the classes given (class 0x20 unless named), drawn.
  void cast(const std::vector<std::pair<u32, Cls>>& classes, u32 last) {
    // Resetting the pools makes the records come out in the same order each time. With slot 0 in
    // class 0x40, slot 1 gets the first class-0x20 record, which the id expected in arena row 08
    // relies on.
    Pool_reset_actor_pools(1);
    auto& w = ps1_rec<SceneWork>(kSceneWorkAddr);
    w = {};
    // Two plain rows and an end row give a handler that ends its own row somewhere to go; the
    // changed cursor is what writes() reports as "next row".
    w.cursor = KitScenePlay::cues(0x80159400, {{0, 0, 50, 0}, {0, 1, 50, 0}, {0xFF, 0, -1, 0}});
    for (u32 n = 0; n <= last; ++n) {
      // Slots not named fall back to class 0x20, and if a slot is named twice the later entry
      // wins, since the search does not stop at a match.
      Cls c = Cls::A20;
      for (const auto& [slot, cls] : classes)
        if (slot == n) c = cls;
      const Ps1Address r = c == Cls::A20   ? Pool_take_class20_actor()
                           : c == Cls::A40 ? Pool_take_class40_actor()
                           : c == Cls::A60 ? func_80031518()
                                           : Pool_take_classE0_object();
      // Bit 0 marks the record as in use and bit 1 as drawn. writes() derives "free" from the
      // first and "hide" and "show" from the second, so a cast member starts with both set.
      ps1_w8(r, 3);
      ps1_w8(r + 2, 0x50);
      w.slots[n] = r;
    }
  }
  static Ps1Address slot(u32 n) { return ps1_rec<SceneWork>(kSceneWorkAddr).slots[n]; }

  struct Seen {
    Ps1Address rec = 0;
    u8 flags = 0, state = 0;
    i32 turn = 0;
    bool prop = false;
    std::array<i16, 4> pos{};  // x, y, z and yaw (props: their i16 position, no yaw)
  };
  static Seen seen_slot(u32 n) {
    Seen s;
    s.rec = slot(n);
    // An empty slot keeps the zero defaults; reading on would take the fields from address 0.
    if (!s.rec) return s;
    s.flags = ps1_r8(s.rec);
    s.state = ps1_r8(s.rec + 9);
    s.turn = ps1_load<i32>(s.rec + 0x48);
    // Props are told apart by address, as lying inside the class-0xE0 pool, so the answer still
    // holds after a record has been freed.
    s.prop = s.rec >= kPoolE0.first && s.rec < kPoolE0.first + kPoolE0.size * kPoolE0.slots;
    // Props keep their i16 position at +0x38 and the other classes at +0x14, so a wrong prop test
    // would compare unrelated bytes.
    for (u32 k = 0; k < 3; ++k) s.pos[k] = ps1_load<i16>(s.rec + (s.prop ? 0x38 : 0x14) + 2 * k);
    s.pos[3] = s.prop ? 0 : ps1_load<i16>(s.rec + 0x56);
    return s;
  }
  // Takes the baseline that writes() compares against. Anything writes() is to report as a change
  // needs its old value saved here first.
  void snap() {
    for (u32 n = 0; n < 32; ++n) seen_[n] = seen_slot(n);
    // Copies 0xA8 bytes of the work, just enough to include the four at +0xA4 that tell whether
    // the row list moved on.
    std::memcpy(work_, ps1_ptr<u8>(kSceneWorkAddr), sizeof work_);
    player_ = ps1_r8(kPlayerRecordAddr);
    const auto& p = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
    pose_ = {p.saved_pos[0], p.saved_pos[1], p.saved_pos[2], p.saved_angle[1], p.scripted_clip};
    request_ = stage_change_request();
    for (u32 l = 0; l < 4; ++l) layers_[l] = ps1_r8(kBackdropLayersAddr + kBackdropLayerSize * l);
    scroll0_ = ps1_load<i32>(kBackdropLayersAddr + 8);
    ramp_ = ps1_r8(kRamp);
    aic_ = ps1_r8(kArenaIntroControl);
    volume_ = ps1_load<i16>(kVolume);
    // Requests are queued upward from here, so those between this pointer and the later one are
    // the handler's own, without the one a busy case pretends is waiting.
    disc_from_ = ps1_r32(kDiscQueueWritePtr);
    fade_ = fade_kit::started();
    // Saved so that a prop put into the pool without a cast slot, as arena row 03 does twice, can
    // still be found by its newly set occupancy bit.
    props_ = ps1_r32(kPoolE0.occupancy);
  }
  template <typename T>
  static std::string pos_text(const std::array<T, 4>& p) {
    return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + " " + std::to_string(p[3]);
  }
  // Everything a handler changed since the last snap, in a fixed order.
  std::string writes(const PairWork& pair) {
    // The order in which the blocks below add their texts is part of each expected string: slots 0
    // to 31, loose props, the player, scripts, moves, layers, disc, drawing, work bytes, volume
    // and fade. Moving a block breaks the tables even where the handlers are unchanged.
    std::vector<std::string> out;
    const auto add = [&out](const std::string& s) { out.push_back(s); };
    for (u32 n = 0; n < 32; ++n) {
      const Seen now = seen_slot(n), &was = seen_[n];
      const std::string s = std::to_string(n);
      // Slot 31 holds the light effect and is reported in its own words. The replaced light may be
      // freed while the slot already points at a new one, so both facts are tested separately: row
      // 07 gives "light 1; free 31".
      if (n == 31) {
        if (now.rec != was.rec) add(now.rec ? "light " + std::to_string(ps1_r8(now.rec + 3)) : "light none");
        if (was.rec && (was.flags & 1) && !(ps1_r8(was.rec) & 1)) add("free 31");
        continue;
      }
      if (now.rec != was.rec) {
        // The old record is looked up at its old address, as the slot no longer leads to it.
        // "free" followed by "spawn" is a replacement, "free" followed by "clear" a slot left
        // empty.
        if (was.rec && (was.flags & 1) && ps1_r8(was.rec) == 0) add("free " + s);
        if (!now.rec) {
          add("clear " + s);
          continue;
        }
        // For a record new in its slot only the nonzero extras are listed, so a bare "spawn 20"
        // also states that its state, turn, id and az are 0.
        std::string sp = "spawn " + s;
        if (now.state) sp += " state " + std::to_string(now.state);
        if (now.turn) sp += " turn " + std::to_string(now.turn);
        if (ps1_r8(now.rec + 0x0C)) sp += " id " + std::to_string(ps1_r8(now.rec + 0x0C));
        if (ps1_load<i16>(now.rec + 0x58)) sp += " az " + std::to_string(ps1_load<i16>(now.rec + 0x58));
        add(sp);
        continue;
      }
      if (!now.rec) continue;
      // Here the slot word still points at the freed record. Finale row 1E shows both outcomes in
      // one frame: "free 1; clear 1" for slot 1, but only "free 2" for slot 2.
      if ((was.flags & 1) && ps1_r8(now.rec) == 0) {
        add("free " + s);
        continue;
      }
      if (now.pos != was.pos) {
        bool both = true;
        // Actors hold their position twice, as i16 and as 16.16 fixed point at +0x1C. A handler
        // that sets only the i16 copy gets the "(i16 only)" mark, as arena row 0E does with y -21;
        // props are not put to this test.
        for (u32 k = 0; k < 3 && !now.prop; ++k)
          both = both && ps1_load<i32>(now.rec + 0x1C + 4 * k) == now.pos[k] * 65536;
        add("at " + s + " " + pos_text(now.pos) + (both ? "" : " (i16 only)"));
      }
      if ((was.flags & 2) && !(now.flags & 2)) add("hide " + s);
      if (!(was.flags & 2) && (now.flags & 2)) add("show " + s);
      if (now.state != was.state) add("state " + s + " " + std::to_string(now.state));
      if (now.turn != was.turn) add("turn " + s + " " + std::to_string(now.turn));
    }
    // Looks for props that became occupied since snap() and sit in no cast slot. Those in a slot
    // have already been reported above and would otherwise appear twice.
    for (u32 i = 0; i < kPoolE0.slots; ++i) {
      const Ps1Address r = kPoolE0.first + kPoolE0.size * i;
      // Occupancy runs from the top bit down: record 0 is 0x80000000, record 1 is 0x40000000.
      if (!(ps1_r32(kPoolE0.occupancy) & (0x80000000u >> i)) || (props_ & (0x80000000u >> i))) continue;
      bool in_slot = false;
      for (u32 n = 0; n < 32; ++n) in_slot = in_slot || slot(n) == r;
      if (in_slot) continue;
      add("prop " + std::to_string(ps1_r8(r + 2)) + "." + std::to_string(ps1_r8(r + 3)) + " flags " +
          std::to_string(ps1_r8(r)) + " at " + std::to_string(ps1_load<i16>(r + 0x38)) + "," +
          std::to_string(ps1_load<i16>(r + 0x3A)) + "," + std::to_string(ps1_load<i16>(r + 0x3C)));
    }
    const u8 pf = ps1_r8(kPlayerRecordAddr);
    if ((player_ & 2) && !(pf & 2)) add("hide player");
    if (!(player_ & 2) && (pf & 2)) add("show player");
    const auto& p = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
    const std::array<i32, 4> pose{p.saved_pos[0], p.saved_pos[1], p.saved_pos[2], p.saved_angle[1]};
    if (pose != std::array<i32, 4>{pose_[0], pose_[1], pose_[2], pose_[3]}) {
      add("pose " + pos_text(pose));
      // The fixed-point copy is checked at once and not put into the text, so a pose whose two
      // copies disagree fails even where the expected string matches.
      for (u32 k = 0; k < 3; ++k) EXPECT_EQ(p.saved_pos_fx[k], pose[k] * 65536) << "pose axis " << k;
    }
    if (p.scripted_clip != pose_[4]) add("clip " + std::to_string(p.scripted_clip));
    // The comparison is with the held script and not with the last one selected. Selecting the
    // same script again therefore still shows: finale row 0C gives "B 13" on frame 500 and on
    // frame 520.
    if (ps1_r32(pair.script_a) != kHeldScript) add("A " + std::to_string((ps1_r32(pair.script_a) - kScripts) / 4));
    if (ps1_r32(pair.script_b) != kHeldScript) add("B " + std::to_string((ps1_r32(pair.script_b) - kScripts - 0x100) / 4));
    // The two bytes are the values the pair shows on the player. After script A 3 with B still
    // held they are 0x13 and 0x33, which reads "cells 19,51"; with both halves held they stay
    // 0x3333 and nothing is added.
    if (ps1_r16(kPlayerRecordAddr + 0x168) != 0x3333)
      add("cells " + std::to_string(ps1_r8(kPlayerRecordAddr + 0x168)) + "," +
          std::to_string(ps1_r8(kPlayerRecordAddr + 0x169)));
    const auto& rq = stage_change_request();
    // The whole request is compared, so a change in a field that is not printed also brings up the
    // text, while a request equal to the previous one stays silent.
    if (std::memcmp(&rq, &request_, sizeof rq) != 0)
      add("move " + std::to_string(rq.target_stage) + "/" + std::to_string(rq.target_area) + " " +
          std::to_string(rq.x) + "," + std::to_string(rq.y) + "," + std::to_string(rq.z) + " " +
          std::to_string(rq.heading));
    for (u32 l = 0; l < 4; ++l) {
      const Ps1Address a = kBackdropLayersAddr + kBackdropLayerSize * l;
      if (ps1_r8(a) != layers_[l]) {
        bool cleared = true;
        // call() filled these three words with nonzero bytes, so finding them all 0 proves the row
        // cleared them. The word "cleared" is added only for a layer that is switched on.
        for (u32 off = 4; off < 0x10; off += 4) cleared = cleared && ps1_r32(a + off) == 0;
        add("layer " + std::to_string(l) + " " + std::to_string(ps1_r8(a)) + (cleared && ps1_r8(a) ? " cleared" : ""));
      }
    }
    // This is layer 0's word at +8, which starts as 0x01010101 in call(). Arena row 06 on frame 1
    // thus gives 16843009 - 43691 = 16799318, and on frame 0 it sets 224 << 16 = 14680064.
    if (ps1_load<i32>(kBackdropLayersAddr + 8) != scroll0_)
      add("scroll " + std::to_string(ps1_load<i32>(kBackdropLayersAddr + 8)));
    // Walking straight up assumes the queue does not wrap within one call, which holds as a case
    // starts it at most 16 bytes from its beginning.
    for (Ps1Address a = disc_from_; a < ps1_r32(kDiscQueueWritePtr); a += sizeof(DiscRequest)) {
      const auto& r = ps1_rec<DiscRequest>(a);
      char id[16];
      std::snprintf(id, sizeof id, "%X", ps1_r32(kCdStreamId));
      // A type-4 request starts a stream and is shown by the current stream id in hex; the others
      // are shown as type and first word, so pack 193 reads "disc 6.193".
      add(r.type == 4 ? std::string("stream ") + id : "disc " + std::to_string(r.type) + "." + std::to_string(r.word1));
    }
    // The red disc is a fan of many triangles, so the flag lets only the first one in the chain
    // report its level.
    bool disc = false;
    for (const Ps1Address t : screen_chain()) {
      const u8 code = ps1_r8(t + 7);
      // Byte 7 of a primitive is its GPU code and byte 4 its red level. 0x62 is a semi-transparent
      // flat rectangle and 0x32 a semi-transparent shaded triangle.
      if (code == 0x62) add("tile " + std::to_string(ps1_r8(t + 4)));
      if (code == 0x32 && !disc) {
        disc = true;
        add("disc level " + std::to_string(ps1_r8(t + 4)));
      }
    }
    if (ps1_r8(kRamp) != ramp_) add("ramp " + std::to_string(ps1_r8(kRamp)));
    const u8* w = ps1_ptr<u8>(kSceneWorkAddr);
    // Offsets 5, 6 and 0x0A are compared one by one, so other bytes a handler changes in the work
    // do not show in the text.
    if (w[5] != work_[5]) add("sub " + std::to_string(w[5]));
    if (w[6] != work_[6]) add("cue-step " + std::to_string(w[6]));
    if (w[0x0A] != work_[0x0A]) add("ctl " + std::to_string(w[0x0A]));
    if (std::memcmp(w + 0xA4, work_ + 0xA4, 4) != 0) add("next row");
    if (ps1_r8(kArenaIntroControl) != aic_) add("aic " + std::to_string(ps1_r8(kArenaIntroControl)));
    if (ps1_load<i16>(kVolume) != volume_) add("volume " + std::to_string(ps1_load<i16>(kVolume)));
    // The fade log is compared as a whole string, which is why it is cleared after a case that may
    // have started a fade.
    const std::string f = fade_kit::started();
    if (f != fade_) add(f);
    std::string s;
    for (const auto& o : out) s += (s.empty() ? "" : "; ") + o;
    return s;
  }
  // One call of `h` on `frame` of its row in cue-step `cue_step`; what it wrote.
  std::string call(i32 (*h)(Ps1Address), u32 frame, u8 cue_step, const PairWork& pair) {
    // Frame and cue-step are planted before snap(), so the values a case asks for are not
    // themselves reported as changes.
    ps1_rec<SceneWork>(kSceneWorkAddr).frames_in_record = frame;
    ps1_w8(kSceneWorkAddr + 6, cue_step);
    // Both halves on the held script, the player showing its value; layer
    // words a row clears.
    std::memset(ps1_ptr<u8>(pair.values), 0, 6);
    // Selecting the held script anew means a row's choice is seen against a known start and not
    // against what an earlier call left behind.
    ps1_w32(pair.script_a, kHeldScript);
    ps1_w32(pair.script_b, kHeldScript);
    ps1_w16(kPlayerRecordAddr + 0x168, 0x3333);
    for (u32 l = 0; l < 4; ++l) {
      const Ps1Address a = kBackdropLayersAddr + kBackdropLayerSize * l;
      ps1_w8(a, 1);
      // The words must not start at 0, or a row that forgets to clear them would look the same as
      // one that does.
      for (u32 off = 4; off < 0x10; off += 4) ps1_w32(a + off, 0x01010101);
    }
    // Empties the primitive chain, so the tiles and triangles found afterwards were drawn by this
    // one call.
    screen_chain_clear();
    snap();
    h(kSceneWorkAddr);
    return writes(pair);
  }
  // Case `c` from a fresh set-up with `base` as the cast's classes unless
  // it names its own; the player posed at `pose` (x, y, z, yaw).
  template <typename C>
  void play_case(const C& c, const std::vector<std::pair<u32, Cls>>& base, u32 last, const PairWork& pair,
                 std::array<i16, 4> pose) {
    // The call is virtual and rebuilds the tables and memory before each case, so rows may stand
    // in any order and do not lean on each other.
    SetUp();
    const auto& b = c.before;
    // A case's own class list replaces the base list and is not merged with it: one that needs
    // slot 0 in class 0x40 has to name it again.
    cast(b.classes.empty() ? base : b.classes, last);
    // Writing 1 keeps the record in use but not drawn, which is what a later "show" is measured
    // from.
    for (const u32 n : b.hidden) ps1_w8(slot(n), 1);
    auto& p = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
    p.flags = b.player_hidden ? 1 : 3;
    for (u32 k = 0; k < 3; ++k) {
      p.saved_pos[k] = pose[k];
      p.saved_pos_fx[k] = pose[k] * 65536;
    }
    p.saved_angle[1] = pose[3];
    ps1_w8(kSceneWorkAddr + 0x0A, b.ctl);
    ps1_w8(kSceneWorkAddr + 5, b.sub);
    ps1_w8(kArenaIntroControl, b.aic);
    ps1_w8(slot(0) + 9, b.lead);
    // Variant 9 differs from the variants 0 to 3 the arena rows spawn or set, so a light that was
    // replaced or changed cannot pass for this one.
    if (b.light) ps1_rec<SceneWork>(kSceneWorkAddr).slots[31] = MainGate_spawn_arena_effect(kSceneWorkAddr, 9);
    ps1_w8(kRamp, b.ramp);
    ps1_store<i16>(kFadeBusyWord, b.fading ? 1 : 0);
    // Moving only the write pointer makes the queue look as if one request still waits; the 16
    // bytes it skips are not filled in.
    ps1_w32(kDiscQueueWritePtr, kDiscQueueAddr + (b.busy ? 16 : 0));
    ps1_w8(kCdStatusByte, b.reading ? PC_CD_STAT_READ : 0);
    EXPECT_EQ(call(c.handler, c.frame, c.cue_step, pair), c.writes);
    // Both are put back after the comparison, so that a fade a case pretended or started does not
    // reach the code that runs next.
    ps1_store<i16>(kFadeBusyWord, 0);
    fade_kit::clear();
  }
  std::unique_ptr<KitRows> rows_;
  Seen seen_[32];
  // Its size has to stay above 0xA7, as writes() reads four saved bytes from +0xA4.
  u8 work_[0xA8] = {};
  u8 player_ = 0, ramp_ = 0, aic_ = 0;
  std::array<i32, 5> pose_{};
  StageChangeRequest request_{};
  u8 layers_[4] = {};
  i32 scroll0_ = 0;
  i16 volume_ = 0;
  Ps1Address disc_from_ = 0;
  std::string fade_;
  u32 props_ = 0;
};

// What a row meets before its call (the cast drawn, the player drawn, no
// skip window closed, the drive idle) and what differs.
struct Before {
  // An empty list means the scene's usual cast, so a case cannot ask for a cast of plain
  // class-0x20 records by leaving this empty.
  std::vector<std::pair<u32, Cls>> classes = {};
  std::vector<u32> hidden = {};  // slots whose records are not drawn
  bool player_hidden = false;
  u8 ctl = 0;
  // Sub-step 1 is the closed skip window and 2 the open one, so a row that waits for the disc is
  // started with 1 here and is expected to report "sub 2" when the wait ends.
  u8 sub = 0;
  u8 aic = 0;     // ArenaIntroControl
  u8 lead = 0;    // slot 0's state byte
  bool light = false;  // slot 31 holds a light effect
  u8 ramp = 0;
  bool fading = false;
  bool busy = false;  // a disc request waits
  // Sets the drive's read bit. Rows waiting on a stream go on when they see it, not when the
  // request leaves the queue.
  bool reading = false;
};
struct Case {
  const char* row;
  i32 (*handler)(Ps1Address);
  u32 frame;
  // Value of the work's cue-step byte before the call. Some rows start with a nonzero one on frame
  // 0 so that the handler's reset shows up as "cue-step 0"; starting from 0 would hide it.
  u8 cue_step;
  // An empty string is a real expectation: the handler must change nothing that writes() looks at
  // on that frame.
  std::string writes;
  Before before = {};
};

// The finale's cast: slot 1 a prop and slots 4-9 class-0x60 records, as the
// scene's first half spawns them.
const std::vector<std::pair<u32, Cls>> kFinaleCast = {{1, Cls::Prop}, {4, Cls::A60}, {5, Cls::A60}, {6, Cls::A60},
                                                      {7, Cls::A60},  {8, Cls::A60}, {9, Cls::A60}};

TEST_F(Timelines, FinaleHandlersWriteOnTheirFramesOfTheRow) {
  const std::string move = "move 23/";  // the finale's moves keep target byte 0x17
  // Equal to the pose play_case() is given, and row 15, which places the player at 128,-1,1600 0
  // first, asks for its move with that new pose. The finale's moves thus carry the player's saved
  // pose, so the two have to be changed together.
  const std::string here = " 128,-1,1408 2048";
  // Starts with the control byte at 0x80, so rows that clear it on their first active frame show
  // "ctl 0".
  const Before held{.ctl = 0x80}, player_off{.player_hidden = true};
  // The rows pick out frames where something happens and some next to them, so an event that slips
  // by one frame fails. Row 14 shows the chain: disc 2.0 on frame 0, pack 193 on 10, the wait for
  // the queue, the stream on 160, and the next row once the drive reads. A fresh slot 0 has turn
  // 0, so one step shows as -8.
  const Case cases[] = {
      {"00 while a fade runs", MainGate_cue_00_start_intro_actors, 0, 0, "", {.ctl = 0x80, .fading = true}},
      {"00 fade over", MainGate_cue_00_start_intro_actors, 3, 0, "cue-step 1; ctl 0", held},
      {"00 frame 90", MainGate_cue_00_start_intro_actors, 90, 1, "A 13"},
      {"00 frame 119", MainGate_cue_00_start_intro_actors, 119, 1, ""},
      {"00 frame 120", MainGate_cue_00_start_intro_actors, 120, 1, "spawn 20; cue-step 0; next row"},
      {"03 frame 0", MainGate_cue_03_spawn_actor_and_fade, 0, 0,
       "hide 0; spawn 20; hide player; " + move + "13" + here + "; layer 3 3; tile 48"},
      {"03 frame 5", MainGate_cue_03_spawn_actor_and_fade, 5, 0, "tile 48"},
      {"04 frame 0", MainGate_cue_04_spawn_fade_actors, 0, 4,
       "hide 1; spawn 20; spawn 21; spawn 22; spawn 23; spawn 24; spawn 25; spawn 26; spawn 27; spawn 28; tile 0; "
       "ramp 1; cue-step 0",
       {.ramp = 9}},
      {"04 ramp done", MainGate_cue_04_spawn_fade_actors, 30, 0, "tile 50; ramp 26; cue-step 1", {.ramp = 25}},
      {"04 held", MainGate_cue_04_spawn_fade_actors, 31, 1, "tile 50", {.ramp = 26}},
      {"05", MainGate_cue_05_draw_screen_fade, 7, 0, "tile 50"},
      {"06 frame 0", MainGate_cue_06_spawn_actor_and_request_scene, 0, 0,
       "hide 2; hide 3; hide 4; hide 5; hide 6; hide 7; hide 8; hide 9; hide 10; spawn 20; " + move + "12" + here +
           "; layer 3 0"},
      {"07 frame 0", MainGate_cue_07_set_actor_flags_and_request_scene, 0, 0,
       "show 0; hide 11; show player; " + move + "15" + here, {.hidden = {0}, .player_hidden = true}},
      {"08 frame 0", MainGate_cue_08_place_player_and_actor, 0, 0,
       "at 0 128,8,1856 3296; pose 128,-1,1728 2048; A 0; B 1"},
      {"08 frame 10", MainGate_cue_08_place_player_and_actor, 10, 0, "clip 128; A 1; B 11"},
      {"08 frame 25", MainGate_cue_08_place_player_and_actor, 25, 0, "B 1"},
      {"08 frame 30", MainGate_cue_08_place_player_and_actor, 30, 0, "clip 129; B 11"},
      {"08 frame 60", MainGate_cue_08_place_player_and_actor, 60, 0, "B 1"},
      {"08 frame 61", MainGate_cue_08_place_player_and_actor, 61, 0, ""},
      {"0A frame 0", MainGate_cue_0A_clear_player_flag, 0, 0, "hide player"},
      {"0B frame 0", MainGate_cue_0B_set_player_flag, 0, 0, "show player", player_off},
      {"0B frame 1", MainGate_cue_0B_set_player_flag, 1, 0, "", player_off},
      {"0C frame 0", MainGate_cue_0C_select_player_sequences, 0, 0, "clip 130; A 0; B 0"},
      {"0C frame 50", MainGate_cue_0C_select_player_sequences, 50, 0, "clip 131; A 14; B 12"},
      {"0C frame 350", MainGate_cue_0C_select_player_sequences, 350, 0, "A 15"},
      {"0C frame 500", MainGate_cue_0C_select_player_sequences, 500, 0, "clip 132; A 3; B 13"},
      {"0C frame 520", MainGate_cue_0C_select_player_sequences, 520, 0, "B 13"},
      {"0C frame 542", MainGate_cue_0C_select_player_sequences, 542, 0, "B 3"},
      {"0D frame 0", MainGate_cue_0D_select_timed_sequences, 0, 0, ""},
      {"0D frame 120", MainGate_cue_0D_select_timed_sequences, 120, 0, "clip 134; A 23; B 20"},
      {"0E frame 0", MainGate_cue_0E_spawn_record, 0, 0, "spawn 20"},
      {"0F frame 0", MainGate_cue_0F_set_actor_flags_and_fade, 0, 0,
       "show 1; hide 12; hide player; clip 48; " + move + "13" + here + "; layer 3 3; tile 48", {.hidden = {1}}},
      {"10 frame 0", MainGate_cue_10_set_actor_flags_and_fade, 0, 1,
       "show 2; show 3; show 4; show 5; show 6; show 7; show 8; show 9; show 10; tile 50; ramp 1; cue-step 0",
       {.hidden = {2, 3, 4, 5, 6, 7, 8, 9, 10}, .ramp = 40}},
      {"10 ramp done", MainGate_cue_10_set_actor_flags_and_fade, 30, 0, "tile 0; ramp 26; cue-step 1", {.ramp = 25}},
      {"10 after", MainGate_cue_10_set_actor_flags_and_fade, 31, 1, ""},
      {"11 frame 0", MainGate_cue_11_run_screen_fade, 0, 1, "tile 50; ramp 1; cue-step 0", {.ramp = 200}},
      {"12 frame 0", MainGate_cue_12_clear_actor_flags_and_request_event, 0, 0,
       "hide 1; hide 2; hide 3; hide 4; hide 5; hide 6; hide 7; hide 8; hide 9; hide 10; show 11; " + move + "12" +
           here + "; layer 3 0",
       {.hidden = {11}}},
      {"14 frame 0", MainGate_cue_14_replace_scene_actor, 0, 3,
       "free 0; spawn 0 state 2 turn 1280; free 1; clear 1; free 2; clear 2; free 3; clear 3; free 4; clear 4; "
       "free 5; clear 5; free 6; clear 6; free 7; clear 7; free 8; clear 8; free 9; clear 9; free 10; clear 10; "
       "free 11; clear 11; free 12; clear 12; " +
           move + "14" + here + "; layer 2 3 cleared; disc 2.0; cue-step 0; ctl 128"},
      {"14 frame 9", MainGate_cue_14_replace_scene_actor, 9, 0, "turn 0 -8"},
      {"14 frame 10", MainGate_cue_14_replace_scene_actor, 10, 0, "turn 0 -8; disc 6.193; sub 1; cue-step 1"},
      {"14 disc busy", MainGate_cue_14_replace_scene_actor, 11, 1, "turn 0 -8", {.busy = true}},
      {"14 disc idle", MainGate_cue_14_replace_scene_actor, 12, 1, "turn 0 -8; cue-step 2"},
      {"14 frame 159", MainGate_cue_14_replace_scene_actor, 159, 2, "turn 0 -8"},
      {"14 frame 160", MainGate_cue_14_replace_scene_actor, 160, 2,
       "turn 0 -8; stream 20000021; cue-step 3"},
      {"14 stream pending", MainGate_cue_14_replace_scene_actor, 161, 3, "turn 0 -8"},
      {"14 stream reads", MainGate_cue_14_replace_scene_actor, 162, 3, "turn 0 -8; sub 2; cue-step 0; next row",
       {.reading = true}},
      {"15 frame 0", MainGate_cue_15_reset_player_sequence, 0, 0, "", held},
      {"15 frame 1", MainGate_cue_15_reset_player_sequence, 1, 0,
       "free 0; spawn 20; show player; pose 128,-1,1600 0; clip 135; A 4; B 4; " + move +
           "15 128,-1,1600 0; layer 2 0; ctl 0",
       {.classes = {{0, Cls::Prop}}, .player_hidden = true, .ctl = 0x80}},
      {"15 frame 45", MainGate_cue_15_reset_player_sequence, 45, 0, "B 15"},
      {"15 frame 55", MainGate_cue_15_reset_player_sequence, 55, 0, "B 4"},
      {"15 frame 120", MainGate_cue_15_reset_player_sequence, 120, 0, "A 16"},
      {"16 frame 0", MainGate_cue_16_select_player_sequences, 0, 0, "A 4; B 4"},
      {"16 frame 30", MainGate_cue_16_select_player_sequences, 30, 0, "A 16"},
      {"16 frame 45", MainGate_cue_16_select_player_sequences, 45, 0, "B 15"},
      {"16 frame 70", MainGate_cue_16_select_player_sequences, 70, 0, "clip 136"},
      {"16 frame 95", MainGate_cue_16_select_player_sequences, 95, 0, "B 4"},
      {"17 frame 0", MainGate_cue_17_clear_player_flag, 0, 0, "hide player"},
      {"18 frame 0", MainGate_cue_18_select_player_sequences, 0, 0, "show player; A 4; B 4", player_off},
      {"18 frame 120", MainGate_cue_18_select_player_sequences, 120, 0, "A 16"},
      {"18 frame 490", MainGate_cue_18_select_player_sequences, 490, 0, "A 16"},
      {"18 frame 610", MainGate_cue_18_select_player_sequences, 610, 0, "clip 137; A 17; B 16"},
      {"19 frame 0", MainGate_cue_19_select_player_sequences, 0, 0, "A 5; B 5"},
      {"19 frame 15", MainGate_cue_19_select_player_sequences, 15, 0, "clip 138; A 18"},
      {"19 frame 20", MainGate_cue_19_select_player_sequences, 20, 0, "A 12; B 6"},
      {"1B frame 0", MainGate_cue_1B_spawn_two_actors, 0, 0,
       "hide 0; spawn 20; spawn 21; hide player; " + move + "16" + here},
      {"1D frame 0", MainGate_cue_1D_set_player_and_actor_flags, 0, 0,
       "hide 0; show 1; show 2; hide player; " + move + "16" + here, {.hidden = {1, 2}}},
      {"1E frame 0", MainGate_cue_1E_release_linked_actors, 0, 0,
       "show 0; free 1; clear 1; free 2; show player; clip 128; A 6; B 8; " + move + "2" + here,
       {.classes = {{1, Cls::A40}}, .hidden = {0}, .player_hidden = true}},
      {"1E frame 45", MainGate_cue_1E_release_linked_actors, 45, 0, "B 17"},
      {"1E frame 60", MainGate_cue_1E_release_linked_actors, 60, 0, "B 8"},
      {"1E frame 105", MainGate_cue_1E_release_linked_actors, 105, 0, "A 19"},
      {"1F frame 0", MainGate_cue_1F_select_sequences_and_set_player_cue, 0, 0, ""},
      {"1F frame 1", MainGate_cue_1F_select_sequences_and_set_player_cue, 1, 0, "clip 128; A 9; B 9"},
      {"1F frame 20", MainGate_cue_1F_select_sequences_and_set_player_cue, 20, 0, "clip 140"},
      {"20 frame 0", MainGate_cue_20_place_linked_actor, 0, 0, "at 0 0,-193,1568 2048; show 0; hide player",
       {.hidden = {0}}},
      {"21 frame 0", MainGate_cue_21_move_player_and_actor, 0, 2, "show player; pose 0,-193,1600 0; cue-step 0",
       player_off},
      {"21 frame 11", MainGate_cue_21_move_player_and_actor, 11, 0, "clip 141"},
      {"21 frame 20", MainGate_cue_21_move_player_and_actor, 20, 0, "A 20; B 18"},
      {"21 frame 30", MainGate_cue_21_move_player_and_actor, 30, 0, "A 10; B 10"},
      {"21 frame 62", MainGate_cue_21_move_player_and_actor, 62, 0, "clip 142"},
      {"21 frame 80", MainGate_cue_21_move_player_and_actor, 80, 0, "A 21"},
      {"21 frame 140", MainGate_cue_21_move_player_and_actor, 140, 0, "A 21; B 19"},
      {"21 frame 152", MainGate_cue_21_move_player_and_actor, 152, 0, "B 10"},
      {"21 frame 164", MainGate_cue_21_move_player_and_actor, 164, 0, "clip 143; A 11"},
      {"21 frame 168", MainGate_cue_21_move_player_and_actor, 168, 0, ""},
      {"21 frame 169", MainGate_cue_21_move_player_and_actor, 169, 0,
       "at 0 0,0,-16 0; pose 128,-1,1392 2048; cue-step 1"},
      {"21 frame 200", MainGate_cue_21_move_player_and_actor, 200, 1, "at 0 0,0,-16 0; pose 128,-1,1392 2048"},
      {"22 frame 2", MainGate_cue_22_advance_player_and_actor, 2, 0,
       "at 0 0,-193,-16 0; pose 128,-1,1392 2048; clip 1"},
      {"22 frame 89", MainGate_cue_22_advance_player_and_actor, 89, 0, "at 0 0,-172,-16 0; pose 128,-1,1392 2048"},
      {"22 frame 90", MainGate_cue_22_advance_player_and_actor, 90, 0,
       "at 0 0,-169,-16 0; pose 128,-1,1392 2048; ctl 128; volume 122; fade 10"},
      {"22 frame 91", MainGate_cue_22_advance_player_and_actor, 91, 0,
       "at 0 0,-166,-16 0; pose 128,-1,1392 2048; volume 122"},
      {"idle 01", MainGate_step_finale_cue_01_idle, 0, 0, ""},
      {"idle 02", MainGate_step_finale_cue_02_idle, 0, 0, ""},
      {"idle 09", MainGate_step_finale_cue_09_idle, 0, 0, ""},
      {"idle 13", MainGate_step_finale_cue_13_idle, 0, 0, ""},
      {"idle 1A", MainGate_step_finale_cue_1A_idle, 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    // The last slot is 12, so thirteen records exist, and row 14 has to free and clear each of
    // them.
    play_case(c, kFinaleCast, 12, kFinalePair, {128, -1, 1408, 2048});
  }
}

// The arena intro's cast: slot 0 the kind-0x13 actor (class 0x40), slot 2 a prop.
const std::vector<std::pair<u32, Cls>> kArenaCast = {{0, Cls::A40}, {2, Cls::Prop}};

TEST_F(Timelines, ArenaIntroHandlersWriteOnTheirFramesOfTheRow) {
  const std::string move = "move 26/";
  // Unlike the finale's, these moves go to the origin with heading 0, although the player is posed
  // at 0,-1,0 2048; the difference proves the pose is not used here.
  const std::string origin = " 0,0,0 0";
  // Starting the lead's state at 5 makes both changes visible: a reset gives 0 and one step
  // forward gives 6. Starting at 0 would hide the reset.
  const Before lead{.lead = 5}, prop1{.classes = {{0, Cls::A40}, {1, Cls::Prop}}};
  const std::string id1 = std::to_string(kPool20.first_id);  // slot 1 takes the pool's first record
  // The disc level of row 07 rises by 8 a frame up to 255 and falls from frame 64: frame 20 gives
  // 160, frame 95 gives 255 - 31 * 8 = 7, and frame 96 would be -1 and stops at 0.
  const Case cases[] = {
      {"00 load", MainGate_arena_cue_00_load_scene_data, 0, 0, "disc 6.19; sub 1; cue-step 1; aic 128"},
      {"00 loading", MainGate_arena_cue_00_load_scene_data, 5, 1, "", {.sub = 1, .aic = 0x80, .busy = true}},
      {"00 loaded", MainGate_arena_cue_00_load_scene_data, 6, 1, "sub 2; cue-step 2; aic 0", {.sub = 1, .aic = 0x80}},
      {"00 frame 179", MainGate_arena_cue_00_load_scene_data, 179, 2, "", {.sub = 2}},
      {"00 frame 180", MainGate_arena_cue_00_load_scene_data, 180, 2, "stream 2001001F; sub 1; cue-step 3; aic 128",
       {.sub = 2}},
      {"00 stream pending", MainGate_arena_cue_00_load_scene_data, 181, 3, "", {.sub = 1, .aic = 0x80}},
      {"00 stream reads", MainGate_arena_cue_00_load_scene_data, 182, 3, "sub 2; cue-step 0; next row; aic 0",
       {.sub = 1, .aic = 0x80, .reading = true}},
      {"01 frame 0", MainGate_arena_cue_01_advance_linked_actor, 0, 0, "state 0 0", lead},
      {"01 frame 30", MainGate_arena_cue_01_advance_linked_actor, 30, 0, "state 0 6", lead},
      {"01 frame 35", MainGate_arena_cue_01_advance_linked_actor, 35, 0, "", lead},
      {"01 frame 40", MainGate_arena_cue_01_advance_linked_actor, 40, 0, "state 0 6", lead},
      {"02 frame 0", MainGate_arena_cue_02_advance_linked_actor, 0, 0, "state 0 0", lead},
      {"02 frame 120", MainGate_arena_cue_02_advance_linked_actor, 120, 0, "state 0 6", lead},
      {"03 frame 0", MainGate_arena_cue_03_place_player_and_effects, 0, 0,
       "prop 55.4 flags 1 at -512,-192,-768; prop 55.5 flags 1 at 512,-192,-768; show player; pose 0,-193,2200 2048; "
       "clip 132; A 0; B 0; cells 16,64",
       {.player_hidden = true}},
      {"03 frame 40", MainGate_arena_cue_03_place_player_and_effects, 40, 0, ""},
      {"03 frame 80", MainGate_arena_cue_03_place_player_and_effects, 80, 0, "clip 133; A 3; cells 19,51"},
      {"04 frame 0", MainGate_arena_cue_04_step_actor_and_tracks, 0, 0, "state 0 0; A 1; B 1; cells 17,65", lead},
      {"04 frame 60", MainGate_arena_cue_04_step_actor_and_tracks, 60, 0, "state 0 6", lead},
      {"04 frame 100", MainGate_arena_cue_04_step_actor_and_tracks, 100, 0, "A 4; cells 20,51"},
      {"05 frame 0", MainGate_arena_cue_05_reset_linked_actor_cue, 0, 0, "state 0 0", lead},
      {"05 frame 1", MainGate_arena_cue_05_reset_linked_actor_cue, 1, 0, "", lead},
      {"06 frame 0", MainGate_arena_cue_06_advance_display_value, 0, 0,
       "hide 0; spawn 20 az 320; light 0; hide player; " + move + "14" + origin + "; layer 0 3; scroll 14680064"},
      {"06 frame 1", MainGate_arena_cue_06_advance_display_value, 1, 0, "scroll 16799318"},
      {"06 frame 359", MainGate_arena_cue_06_advance_display_value, 359, 0, "scroll 16799318"},
      {"06 frame 360", MainGate_arena_cue_06_advance_display_value, 360, 0, ""},
      {"07 frame 0", MainGate_arena_cue_07_draw_red_fan, 0, 0,
       "at 1 0,0,0 128; light 1; free 31; layer 0 0; disc level 0", {.light = true}},
      {"07 frame 20", MainGate_arena_cue_07_draw_red_fan, 20, 0, "disc level 160"},
      {"07 frame 64", MainGate_arena_cue_07_draw_red_fan, 64, 0, "disc level 255"},
      {"07 frame 95", MainGate_arena_cue_07_draw_red_fan, 95, 0, "disc level 7"},
      {"07 frame 96", MainGate_arena_cue_07_draw_red_fan, 96, 0, "disc level 0"},
      {"08 frame 0", MainGate_arena_cue_08_place_rotating_record, 0, 0,
       "at 1 0,0,0 2048; spawn 2 id " + id1 + "; light 2"},
      {"08 frame 5", MainGate_arena_cue_08_place_rotating_record, 5, 0, "turn 2 16"},
      {"09 frame 0", MainGate_arena_cue_09_step_linked_effect, 0, 0,
       "free 1; spawn 1 state 1; free 2; light 3; free 31; layer 1 3 cleared", {.light = true}},
      {"09 frame 3", MainGate_arena_cue_09_step_linked_effect, 3, 0, "turn 1 48"},
      {"0A frame 0", MainGate_arena_cue_0A_step_linked_effect, 0, 0,
       "free 1; spawn 1 state 2; free 31; layer 1 0; layer 2 3 cleared",
       {.classes = {{0, Cls::A40}, {1, Cls::Prop}}, .light = true}},
      {"0A frame 2", MainGate_arena_cue_0A_step_linked_effect, 2, 0, "turn 1 8", prop1},
      {"0B frame 0", MainGate_arena_cue_0B_request_entry, 0, 0, "free 1; " + move + "10" + origin + "; layer 2 0",
       prop1},
      {"0B frame 1", MainGate_arena_cue_0B_request_entry, 1, 0, "", prop1},
      {"0C frame 0", MainGate_arena_cue_0C_spawn_seven_actors, 0, 0,
       "spawn 1; spawn 2; spawn 3; spawn 4; spawn 5; spawn 6; spawn 7 state 3; " + move + "13" + origin +
           "; layer 3 3"},
      {"0D frame 0", MainGate_arena_cue_0D_release_actor_and_fade, 0, 0, "free 7",
       {.classes = {{0, Cls::A40}, {7, Cls::Prop}}}},
      {"0D frame 120", MainGate_arena_cue_0D_release_actor_and_fade, 120, 0, "fade 8"},
      {"0E frame 0", MainGate_arena_cue_0E_release_actors_and_reset_view, 0, 0,
       "at 0 0,-21,0 0 (i16 only); show 0; state 0 0; free 1; free 2; free 3; free 4; free 5; free 6; " + move + "15" +
           origin + "; layer 3 0; fade 2",
       {.classes = {{0, Cls::A40}}, .hidden = {0}, .lead = 5}},
      {"0E frame 1", MainGate_arena_cue_0E_release_actors_and_reset_view, 1, 0, "pose 0,-1,2200 2048; clip 48"},
      {"0F frame 0", MainGate_arena_cue_0F_select_player_tracks, 0, 0, "state 0 0; show player; A 2; B 2; cells 18,66",
       {.player_hidden = true, .lead = 5}},
      {"0F frame 120", MainGate_arena_cue_0F_select_player_tracks, 120, 0, "A 5; cells 21,51"},
      {"0F frame 240", MainGate_arena_cue_0F_select_player_tracks, 240, 0, "B 3; cells 51,67"},
      {"0F frame 295", MainGate_arena_cue_0F_select_player_tracks, 295, 0, "A 5; B 2; cells 21,66"},
      {"10 frame 0", MainGate_arena_cue_10_advance_linked_actor, 0, 0, "state 0 0", lead},
      {"10 frame 30", MainGate_arena_cue_10_advance_linked_actor, 30, 0, "state 0 6", lead},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    // The cast ends at slot 7, the slot row 0D frees. The rows that name slots 1 to 6 as freed or
    // spawned need those to be filled as well.
    play_case(c, kArenaCast, 7, kArenaPair, {0, -1, 0, 2048});
  }
}

// Layer 0 scrolls up from 224 units by 0.66667 a frame in double precision,
// truncated toward zero: 43,691 a frame while positive, 43,690 once below 0.
TEST_F(Timelines, LayerZeroScrollsInDoublePrecisionTruncatedTowardZero) {
  cast(kArenaCast, 7);
  auto& w = ps1_rec<SceneWork>(kSceneWorkAddr);
  std::vector<i32> y;
  for (u32 f = 0; f <= 362; ++f) {
    w.frames_in_record = f;
    // The handler is called directly and not through call(), which would overwrite the scroll word
    // with its marker before each frame.
    MainGate_arena_cue_06_advance_display_value(kSceneWorkAddr);
    y.push_back(ps1_load<i32>(kBackdropLayersAddr + 8));
  }
  EXPECT_EQ(y[0], 224 << 16);
  // 0.66667 * 65536 is about 43690.89. Taken from 14680064 that leaves 14636373.11, and dropping
  // the fraction makes the step 43691.
  EXPECT_EQ(y[1], (224 << 16) - 43691);
  EXPECT_EQ(y[335], 43579);
  // 43579 - 43690.89 is about -111.89, which truncates up to -111; rounding down would give -112.
  // From here on the dropped fraction works the other way and the step is 43690.
  EXPECT_EQ(y[336], -111) << "past 0 after 336 frames";
  EXPECT_EQ(y[337], -111 - 43690);
  EXPECT_EQ(y[359], -111 - 23 * 43690);
  EXPECT_EQ(y[362], y[359]) << "still from frame 360";
}

// From frame 90 of the last row the mixer's master setting falls 5 a frame
// and stops at 0: 127 takes 26 frames, 3 goes to 0, 0 stays.
TEST_F(Timelines, TheMasterSettingFallsFiveAFrameAndNeverBelowZero) {
  // 127 drops to 122 on frame 90, so the 26th step falls on frame 115 and turns 2 into 0 instead
  // of -3. A setting already below zero, -4, has to stay as it is.
  struct Case {
    i16 from;
    u32 zero_at;  // the first frame it is 0
  };
  for (const Case& c : {Case{127, 115}, Case{3, 90}, Case{0, 0}, Case{-4, 0}}) {
    SCOPED_TRACE(c.from);
    cast(kFinaleCast, 12);
    ps1_store<i16>(kVolume, c.from);
    auto& w = ps1_rec<SceneWork>(kSceneWorkAddr);
    // 0 doubles as "not seen", which is unambiguous because the fall begins at frame 90; the test
    // on c.from below keeps settings that start at 0 or less from being counted.
    u32 zero_at = 0;
    for (u32 f = 0; f < 130; ++f) {
      w.frames_in_record = f;
      MainGate_cue_22_advance_player_and_actor(kSceneWorkAddr);
      const i16 v = ps1_load<i16>(kVolume);
      if (f < 90) EXPECT_EQ(v, c.from) << f;
      if (v == 0 && zero_at == 0 && c.from > 0) zero_at = f;
      // The floor is 0 for a positive start and the start value itself for a negative one.
      EXPECT_GE(v, std::min<i16>(c.from, 0));
    }
    EXPECT_EQ(zero_at, c.zero_at);
    EXPECT_EQ(ps1_load<i16>(kVolume), std::min<i16>(c.from, 0));
    // Each pass starts a fade on frame 90, and cast() does not remove it, so it is cleared before
    // the next setting is tried.
    fade_kit::clear();
  }
}

// With every effect slot taken the light effect's word is 0, and the rows
// that replace or free it skip it (and write nothing at address 0).
TEST_F(Timelines, WithNoEffectSlotFreeTheLightIsZeroAndItsFreesSkipIt) {
  cast(kArenaCast, 7);
  // The player has to be drawn beforehand, since this test bypasses play_case() and the first row
  // is expected to report "hide player".
  ps1_w8(kPlayerRecordAddr, 3);
  // Takes effect records until the pool returns 0, which leaves none for the row's light.
  while (func_80031618() != 0) {
  }
  EXPECT_EQ(call(MainGate_arena_cue_06_advance_display_value, 0, 0, kArenaPair),
            "hide 0; spawn 20 az 320; hide player; move 26/14 0,0,0 0; layer 0 3; scroll 14680064");
  EXPECT_EQ(slot(31), 0u);
  // Set against the same row in the table above, "light 1" and "free 31" are gone and the rest is
  // unchanged, so the failed spawn does not cut the row short.
  EXPECT_EQ(call(MainGate_arena_cue_07_draw_red_fan, 0, 0, kArenaPair), "at 1 0,0,0 128; layer 0 0; disc level 0");
  EXPECT_EQ(slot(31), 0u);
  cast({{0, Cls::A40}, {1, Cls::Prop}}, 7);
  // cast() has just refilled the pools, so they must be drained again for the second row.
  while (func_80031618() != 0) {
  }
  EXPECT_EQ(call(MainGate_arena_cue_0A_step_linked_effect, 0, 0, kArenaPair),
            "free 1; spawn 1 state 2; layer 1 0; layer 2 3 cleared");
  // Any record takes a light the same way, at its own +0xA0.
  Pool_reset_actor_pools(1);
  const Ps1Address r = Pool_take_class20_actor();
  // The owner here is an ordinary actor. The effect's address goes to the owner's +0xA0, the same
  // place that slot 31 takes in the scene work.
  const Ps1Address first = MainGate_spawn_arena_effect(r, 3);
  ASSERT_NE(first, 0u);
  EXPECT_EQ(ps1_r32(r + 0xA0), first);
  EXPECT_EQ(ps1_r8(first), 1);
  EXPECT_EQ(ps1_r8(first + 2), 0x20);
  EXPECT_EQ(ps1_r8(first + 3), 3);
  EXPECT_EQ(ps1_r8(first + 6) & 0x20, 0x20);
  // Spawning for an owner that already has a light overwrites the word at +0xA0, so the old record
  // has to be freed in the same call or nothing would lead to it any more.
  const Ps1Address second = MainGate_spawn_arena_effect(r, 4);
  EXPECT_EQ(ps1_r32(r + 0xA0), second);
  EXPECT_EQ(ps1_r8(first), 0) << "the one it replaced is freed";
}

// The two scenes through their controllers on stage 0x1A: the set-up, the
// run step with the real cue handlers on a shortened row list, and the
// finish step; the drive reads from the frame after a stream's start until
// it is stopped, and a data pack is read the frame after it is queued.
class TimelinePlay : public Timelines {
 protected:
  static constexpr Ps1Address kAreaLists = 0x80159800, kParams40 = 0x8015B000, kKindsE0 = 0x8015A000;
  static constexpr Ps1Address kFinaleCues = 0x80131270, kArenaCues = 0x8012FE48;
  void SetUp() override {
    Timelines::SetUp();
    // The kind-0x13 actor the arena intro leaves, its kind parameters and an idle routine.
    ps1_w32(kKindParamTable40, kParams40);
    // The table holds one pointer for each kind, so the entry for kind 0x13 lies at 4 * 0x13 and
    // leads to a small parameter block behind the table.
    ps1_w32(kParams40 + 4 * 0x13, kParams40 + 0x80);
    ps1_w8(kParams40 + 0x80 + 8, 64);
    ps1_w32(kScratchKindTable40, kParams40 + 0x100);
    ps1_w32(kParams40 + 0x100 + 4 * 0x13, kParams40 + 0x200);
    for (u32 m = 0; m < 4; ++m) ps1_w32(kParams40 + 0x200 + 4 * m, kKitIdleActorRow);
    // Props (the gate's pieces, the spawned ones) stand idle.
    ps1_w32(kScratchKindTableE0, kKindsE0);
    // Covers kinds 0 to 0x7F, which takes in the scenes' spawn kind 0x50 and the kind 55 of the
    // two props in arena row 03.
    for (u32 k = 0; k < 0x80; ++k) ps1_w32(kKindsE0 + 4 * k, kKitIdleActorRow);
    ps1_w32(0x8012E8DC, kAreaLists);
    // Only areas 2 and 15 get a step routine in this list, so play() can be started from those
    // two; another area needs an entry here first.
    ps1_w32(kAreaLists + 4 * 2, game_fn_addr(MainGate_step_area_02_intro));
    ps1_w32(kAreaLists + 4 * 15, game_fn_addr(MainGate_step_area_15_boss_progress));
    // Three steps in order: set-up, run, finish. The work's byte +4 is 1 during the run step,
    // which the tests below use to tell when cue and sub-step are meaningful.
    kit_words(0x8012FED8, {game_fn_addr(MainGate_setup_arena_intro), game_fn_addr(MainGate_step_arena_intro_input),
                           game_fn_addr(MainGate_step_arena_start)});
    kit_words(0x80130514, {game_fn_addr(MainGate_setup_finale_scene), game_fn_addr(MainGate_step_finale_input),
                           game_fn_addr(MainGate_finish_finale_scene)});
    KitScenePlay::camera_script(0x8012F894);
    KitScenePlay::camera_script(0x80130674);
    kit_words(0x8012E944, {0});  // area 2's spawn list: none
    // Lies right behind table B's four entries. The handler tests do without it because they build
    // their cast directly.
    spawn(0x8012F7A4, 0);        // the arena intro's lead
    // A row that ends itself starts the next one past its frame 0: an idle row follows it.
    KitScenePlay::cues(kFinaleCues, {{0, 0x00, 2000, game_fn_addr(MainGate_cue_00_start_intro_actors)},
                                     {0, 0x01, 3, game_fn_addr(MainGate_step_finale_cue_01_idle)},
                                     {0, 0x03, 5, game_fn_addr(MainGate_cue_03_spawn_actor_and_fade)},
                                     {0, 0x04, 30, game_fn_addr(MainGate_cue_04_spawn_fade_actors)},
                                     {0, 0x08, 35, game_fn_addr(MainGate_cue_08_place_player_and_actor)},
                                     {0, 0x0F, 3, game_fn_addr(MainGate_cue_0F_set_actor_flags_and_fade)},
                                     {0, 0x14, 2000, game_fn_addr(MainGate_cue_14_replace_scene_actor)},
                                     {0, 0x15, 125, game_fn_addr(MainGate_cue_15_reset_player_sequence)},
                                     {0, 0x21, 175, game_fn_addr(MainGate_cue_21_move_player_and_actor)},
                                     {0, 0x22, 130, game_fn_addr(MainGate_cue_22_advance_player_and_actor)},
                                     {0xFF, 0, -1, game_fn_addr(MainGate_step_finale_cue_01_idle)}});
    // Row 00 ends itself long before its 2000 frames. Rows 01, 03 and 07 run just past their last
    // tabled event (40, 80 and 96), while others are cut short: row 06 stops after 10 frames of
    // scroll, and row 0D ends before its fade on frame 120.
    KitScenePlay::cues(kArenaCues, {{0, 0x00, 2000, game_fn_addr(MainGate_arena_cue_00_load_scene_data)},
                                    {0, 0x01, 50, game_fn_addr(MainGate_arena_cue_01_advance_linked_actor)},
                                    {0, 0x03, 85, game_fn_addr(MainGate_arena_cue_03_place_player_and_effects)},
                                    {0, 0x06, 10, game_fn_addr(MainGate_arena_cue_06_advance_display_value)},
                                    {0, 0x07, 100, game_fn_addr(MainGate_arena_cue_07_draw_red_fan)},
                                    {0, 0x08, 5, game_fn_addr(MainGate_arena_cue_08_place_rotating_record)},
                                    {0, 0x09, 5, game_fn_addr(MainGate_arena_cue_09_step_linked_effect)},
                                    {0, 0x0A, 5, game_fn_addr(MainGate_arena_cue_0A_step_linked_effect)},
                                    {0, 0x0B, 3, game_fn_addr(MainGate_arena_cue_0B_request_entry)},
                                    {0, 0x0C, 3, game_fn_addr(MainGate_arena_cue_0C_spawn_seven_actors)},
                                    {0, 0x0D, 3, game_fn_addr(MainGate_arena_cue_0D_release_actor_and_fade)},
                                    {0, 0x0E, 3, game_fn_addr(MainGate_arena_cue_0E_release_actors_and_reset_view)},
                                    {0, 0x0F, 10, game_fn_addr(MainGate_arena_cue_0F_select_player_tracks)},
                                    {0xFF, 0, -1, game_fn_addr(MainGate_arena_cue_10_advance_linked_actor)}});
    player_at(0, -1, 0);
  }
  // Returns a player set to start in the given area, with both scenes registered. The caller still
  // has to set the flag that starts its scene and install its each_frame hook.
  KitScenePlay play(u8 area) {
    ps1_w8(kGameStageArea + 1, area);
    KitScenePlay k(0x1A, game_fn_addr(Stg_area_row_handler_run));
    k.scene(0x44, game_fn_addr(Stg_dispatch_f04_b));
    k.scene(0x46, game_fn_addr(Stg_dispatch_f04_d));
    k.serve_mix_fades = true;
    k.serve_moves = true;
    k.fade_frames = 3;
    // Recorded under these names for history(), which the tests search for the order of values and
    // print when a scene does not end.
    k.byte_field("sub", kSceneWorkAddr + 5);
    k.byte_field("sub-cue", kSceneWorkAddr + 9);
    k.field("volume", [] { return ps1_load<i16>(kVolume); });
    return k;
  }
  // Works out the drive's state from the whole request log on each frame: the last start (type 4)
  // or stop (type 2) decides. Because it runs from the frame hook, a handler sees the reading bit
  // only on a later frame than the one that queued the stream.
  static void drive(KitScenePlay& k) {
    bool on = false;
    for (const std::string& d : k.discs) {
      if (d.rfind("disc 4.", 0) == 0) on = true;
      if (d.rfind("disc 2.", 0) == 0) on = false;
    }
    ps1_w8(kCdStatusByte, on ? PC_CD_STAT_READ : 0);
  }
  static bool active() { return ps1_r8(kSceneWorkAddr) != 0; }
  static u32 stream() { return ps1_r32(kCdStreamId); }
  static bool has(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
  }
};

// The finale from area 15 once the boss is down, played through, and skipped
// in its first window (a Start during the first fade is honoured once the
// fade is over) and during the second half's load (latched, honoured once the
// second stream reads and the next row opens the window again).
TEST_F(TimelinePlay, TheFinalePlaysToStage1BAndASkipWaitsForItsWindow) {
  // A case presses Start once, when sub-cue and sub-step both match, and names the sub-cue in
  // which the skip is to take effect. For the press in row 0x14 that is 0x15, because row 0x14
  // ends itself on the frame its window would open.
  struct Case {
    const char* what;
    u8 press_in_sub_cue;  // 0xFF: no Start
    u8 press_in_sub;
    u8 skipped_in_sub_cue;
  };
  const Case cases[] = {{"played through", 0xFF, 0, 0}, {"in the first fade", 0x00, 0, 0x00},
                        {"while the second half loads", 0x14, 1, 0x15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    func_8001DA8C(0x58);
    func_8001DA8C(0x380 + 0x46);
    ps1_w8(kAreaWorkAddr + 4, 2);
    KitScenePlay k = play(15);
    k.set_flag(2, 0x6C);
    bool pressed = false, kept = false;
    u8 skipped_in = 0xFF;
    u32 stream_at_skip = 0;
    // Captures k by reference, so the hook has to run while this k is alive; it is set anew for
    // each case along with the locals it writes.
    k.each_frame = [&] {
      drive(k);
      // "fade 8" is the skip's own fade, while a scene that runs to its end starts "fade 10". Only
      // its first appearance is noted, as the sub-cue goes on changing afterwards.
      if (skipped_in == 0xFF && has(k.fades, "fade 8")) {
        skipped_in = ps1_r8(kSceneWorkAddr + 9);
        stream_at_skip = stream();
      }
      // Three moves done means area 14 has been reached. Slot 25 was filled in row 04, and row 14
      // empties only slots 0 to 12, so its record should still be in use.
      if (k.moves.size() == 3 && !kept) kept = slot(25) != 0 && (ps1_r8(slot(25)) & 1);
      const bool running = ps1_r8(kSceneWorkAddr + 4) == 1;
      if (!pressed && running && ps1_r8(kSceneWorkAddr + 9) == c.press_in_sub_cue &&
          ps1_r8(kSceneWorkAddr + 5) == c.press_in_sub) {
        pressed = true;
        // The press is booked for the next frame, since the current one has already run when the
        // hook is called.
        k.press_start(k.frame_number() + 1);
      }
    };
    // The scene is not active before its set-up has run, so without the frame check the loop would
    // stop at once; 2000 frames bound a scene that hangs.
    k.play_until([&] { return !active() && k.frame_number() > 4; }, 2000);
    ASSERT_FALSE(active()) << ::testing::PrintToString(k.history("sub-cue"));
    EXPECT_EQ(pressed, c.press_in_sub_cue != 0xFF);
    const auto& r = stage_change_request();
    EXPECT_EQ(r.mode, kRequestChange);
    EXPECT_EQ(r.target_stage, 0x1B);
    EXPECT_EQ(r.target_area, 1);
    EXPECT_EQ(ps1_load<i16>(kVolume), 127) << "the finish puts the setting back";
    if (c.press_in_sub_cue == 0xFF) {
      EXPECT_FALSE(has(k.fades, "fade 8"));
      EXPECT_TRUE(has(k.fades, "fade 10"));
      // One entry for each of rows 03, 0F, 14 and 15 of the shortened list, in that order.
      EXPECT_EQ(k.moves, (std::vector<u32>{13, 13, 14, 15})) << "the cast stays over the moves";
      EXPECT_TRUE(kept) << "a spawned record kept over the moves";
      EXPECT_TRUE(std::count_if(k.discs.begin(), k.discs.end(), [](const std::string& d) { return d.rfind("disc 6.193.", 0) == 0; })) << ::testing::PrintToString(k.discs);
      EXPECT_EQ(stream(), 0x20000021u);
      const std::vector<i64> v = k.history("volume");
      EXPECT_EQ(v.back(), 127);
      // Row 22 is given 130 frames for this: the setting reaches 0 on its frame 115, before the
      // finish step restores 127.
      EXPECT_TRUE(std::find(v.begin(), v.end(), 0) != v.end()) << ::testing::PrintToString(v);
      const std::vector<i64> subs = k.history("sub");
      const std::vector<i64> windows = {0, 1, 2};
      // Looks for 0, 1, 2 as direct neighbours. That works because the history keeps changes and
      // not one value a frame: sub-step 1 alone lasts from frame 10 of row 14 until the second
      // stream reads.
      EXPECT_NE(std::search(subs.begin(), subs.end(), windows.begin(), windows.end()), subs.end())
          << ::testing::PrintToString(subs);
    } else {
      EXPECT_TRUE(has(k.fades, "fade 8")) << ::testing::PrintToString(k.fades);
      EXPECT_FALSE(has(k.fades, "fade 10"));
      EXPECT_EQ(skipped_in, c.skipped_in_sub_cue);
      // The first stream, 0x2000001F, is still the current one when the skip comes early; row 14
      // replaces it with 0x20000021 before the late skip is honoured.
      EXPECT_EQ(stream_at_skip, c.skipped_in_sub_cue == 0x15 ? 0x20000021u : 0x2000001Fu);
    }
  }
}

// The arena intro from area 2 on flag 0x57: pack 19 and its stream behind
// the closed window (sub-steps 0, 1, 2, 1, 2), its set moved through areas
// 14, 10, 13 and 15, the layers off at its end and the kind-0x13 actor left;
// skipped while the pack loads (honoured once it is read) and while the
// stream starts (honoured once it reads). The skip is tested on the sub-step
// the frame's cue handler leaves: one latched in sub-step 1 is honoured on
// the frame that began in 1 and moved to window 2.
TEST_F(TimelinePlay, TheArenaIntroPlaysToTheArenaAndASkipWaitsForItsWindow) {
  struct Case {
    const char* what;
    u8 press_in_cue_step;  // 0xFF: no Start; cue-step of row 0x00
    u8 skipped_in_sub, skipped_in_sub_cue;
    bool stream_started;
  };
  // The stream's row ends itself as the stream reads: the window opens with the next row.
  const Case cases[] = {{"played through", 0xFF, 0, 0, true},
                        {"while the pack loads", 1, 1, 0x00, false},
                        {"while the stream starts", 3, 2, 0x01, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    func_8001DA8C(0x380 + 0x44);
    KitScenePlay k = play(2);
    k.set_flag(3, 0x57);
    // held is set when pack 19 is first seen in the log and stays set, so the five busy frames are
    // counted from there once only.
    bool pressed = false, held = false;
    u32 busy_until = 0;
    u8 skipped_in = 0xFF, skipped_cue = 0xFF, last_sub = 0, last_cue = 0;
    u32 discs = 0;
    k.each_frame = [&] {
      drive(k);
      // Pack 19 keeps the drive busy five frames.
      if (!held && has(k.discs, "disc 6.19.0")) {
        held = true;
        busy_until = k.frame_number() + 5;
      }
      // Writes the pointer again on each busy frame, so that the queue does not look empty to
      // cue-step 1 before the five frames are over.
      if (held && k.frame_number() < busy_until && ps1_r8(kSceneWorkAddr + 6) == 1 && discs == 0)
        ps1_w32(kDiscQueueWritePtr, kDiscQueueAddr + 16);
      // Works as a latch: once the time is up it stays 1 and the write pointer is left alone for
      // the rest of the scene.
      if (held && k.frame_number() >= busy_until) discs = 1;
      // The sub-step and sub-cue the run step met on the frame that started the skip's fade.
      if (skipped_in == 0xFF && has(k.fades, "fade 8")) {
        // The last_ values still hold what the previous frame left, because they are updated
        // further down. That is what the run step met when it began, and swapping the two blocks
        // would report the sub-step after the handler had changed it.
        skipped_in = last_sub;
        skipped_cue = last_cue;
      }
      // Limited to the run step, so the finish step cannot replace the values of the last running
      // frame.
      if (ps1_r8(kSceneWorkAddr + 4) == 1) {
        last_sub = ps1_r8(kSceneWorkAddr + 5);
        last_cue = ps1_r8(kSceneWorkAddr + 9);
      }
      const bool row0 = ps1_r8(kSceneWorkAddr + 4) == 1 && ps1_r8(kSceneWorkAddr + 9) == 0;
      if (!pressed && row0 && ps1_r8(kSceneWorkAddr + 6) == c.press_in_cue_step) {
        pressed = true;
        k.press_start(k.frame_number() + 1);
      }
    };
    k.play_until([&] { return !active() && k.frame_number() > 4; }, 2000);
    ASSERT_FALSE(active()) << ::testing::PrintToString(k.history("sub-cue"));
    EXPECT_EQ(pressed, c.press_in_cue_step != 0xFF);
    // Compares two truth values: a skip honoured while the pack loads must end the scene before
    // its stream was started, and the other cases must have started it.
    EXPECT_EQ(stream() == 0x2001001Fu, c.stream_started);
    for (u32 l = 0; l < 4; ++l) EXPECT_EQ(ps1_r8(kBackdropLayersAddr + kBackdropLayerSize * l), 0) << l;
    EXPECT_EQ(k.moves.back(), 15u);
    u32 foes = 0;
    for (u32 i = 0; i < kPool40.slots; ++i) {
      const Ps1Address r = kPool40.first + kPool40.size * i;
      if ((ps1_r8(r) & 1) && ps1_r8(r + 2) == 0x13) ++foes;
    }
    EXPECT_EQ(foes, 1u) << "the kind-0x13 actor";
    if (c.press_in_cue_step == 0xFF) {
      // The four in the middle come from rows 06, 0B, 0C and 0E. The 2 in front and the second 15
      // at the end are made outside the cue rows.
      EXPECT_EQ(k.moves, (std::vector<u32>{2, 14, 10, 13, 15, 15}));
      const std::vector<i64> subs = k.history("sub");
      // The window closes twice: 1 while pack 19 loads, 2 when it is in, 1 again when the stream
      // is requested on frame 180, and 2 once the drive reads.
      const std::vector<i64> windows = {0, 1, 2, 1, 2};
      EXPECT_NE(std::search(subs.begin(), subs.end(), windows.begin(), windows.end()), subs.end())
          << ::testing::PrintToString(subs);
      EXPECT_EQ(ps1_r8(kArenaIntroControl) & 2, 0);
    } else {
      EXPECT_EQ(skipped_in, c.skipped_in_sub) << ::testing::PrintToString(k.history("sub"));
      EXPECT_EQ(skipped_cue, c.skipped_in_sub_cue);
      EXPECT_TRUE(has(k.fades, "fade 8"));
    }
  }
}

// Through the soft GPU over a mid-grey screen: the red disc adds red, fading
// from its centre to nothing at its radius; the brightening tile adds grey,
// the dark tiles take it away.
TEST_F(Timelines, TheRedDiscAndTheScreenTilesAsPictures) {
  struct Case {
    const char* what;
    i32 (*handler)(Ps1Address);
    u32 frame;
    u8 cue_step, ramp;
    // Colours are 5 bits a channel, so a level counts as its eighth part: the dark tile of 50
    // takes 6 from 16 and leaves 10, and the brightening tile of 48 adds 6 and gives 22.
    u16 centre, outside;  // pixels at the disc's centre and 40 to its right
  };
  constexpr u16 kGrey = 0x4210;  // 16, 16, 16
  const auto rgb = [](u16 r, u16 g, u16 b) { return static_cast<u16>(r | g << 5 | b << 10); };
  // Disc levels 255 and 128 look alike because 16 + 16 already exceeds the limit of 31; level 64
  // adds 8 and gives 24. The ramps fit the tile formula too: 12 darkens by 24 / 8 = 3, and 20 by
  // (50 - 40) / 8 = 1.
  const Case cases[] = {
      {"disc at 255", MainGate_arena_cue_07_draw_red_fan, 40, 0, 0, rgb(31, 16, 16), kGrey},
      {"disc at 128", MainGate_arena_cue_07_draw_red_fan, 16, 0, 0, rgb(31, 16, 16), kGrey},
      {"disc at 64", MainGate_arena_cue_07_draw_red_fan, 8, 0, 0, rgb(24, 16, 16), kGrey},
      {"disc off", MainGate_arena_cue_07_draw_red_fan, 96, 0, 0, kGrey, kGrey},
      {"brightening tile", MainGate_cue_03_spawn_actor_and_fade, 5, 0, 0, rgb(22, 22, 22), rgb(22, 22, 22)},
      {"dark tile", MainGate_cue_05_draw_screen_fade, 5, 0, 0, rgb(10, 10, 10), rgb(10, 10, 10)},
      {"darkening ramp", MainGate_cue_04_spawn_fade_actors, 5, 0, 12, rgb(13, 13, 13), rgb(13, 13, 13)},
      {"lightening ramp", MainGate_cue_11_run_screen_fade, 5, 0, 20, rgb(15, 15, 15), rgb(15, 15, 15)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The finale's rows run on the arena cast here. That works because their frames are past 0,
    // where the tabled rows spawn and hide records, and only the drawing is looked at.
    cast(kArenaCast, 7);
    for (u32 y = 0; y < 240; ++y)
      for (u32 x = 0; x < 320; ++x) vram[y * PC_VRAM_WIDTH + x] = kGrey;
    screen_chain_clear();
    ps1_w8(kRamp, c.ramp);
    auto& w = ps1_rec<SceneWork>(kSceneWorkAddr);
    w.frames_in_record = c.frame;
    ps1_w8(kSceneWorkAddr + 6, c.cue_step);
    c.handler(kSceneWorkAddr);
    kit_draw_display();
    EXPECT_EQ(kit_pixel(170, 108), c.centre);
    const u16 ring = kit_pixel(170 + 22, 108);
    // A disc at level 0 changes nothing, so its case goes to the other branch, where the pixel
    // must equal the centre as it does under a screen-wide tile.
    if (c.centre != c.outside && c.handler == MainGate_arena_cue_07_draw_red_fan) {
      EXPECT_GT(ring & 0x1F, 16) << "red three quarters out";
      EXPECT_LT(ring & 0x1F, c.centre & 0x1F) << "fainter than at the centre";
      // The mask keeps green and blue: the disc adds red and must leave the other two channels at
      // 16.
      EXPECT_EQ(ring & 0x7FE0, kGrey & 0x7FE0);
    } else {
      EXPECT_EQ(ring, c.centre);
    }
    EXPECT_EQ(kit_pixel(170 + 40, 108), c.outside);
    // A corner pixel shows that a tile reaches the screen's edge and that the disc does not.
    EXPECT_EQ(kit_pixel(5, 5), c.outside);
  }
}

}  // namespace
