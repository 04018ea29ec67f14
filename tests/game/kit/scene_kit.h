// The scene-playback kit: a stage's scenes played frame by frame the way the
// play state runs them. It lays a scene's table entry, its cue rows and a
// camera script, runs frames in the frame step's order (the real scene and
// area driver, the player's message request, the stage-change answer, the
// player's pose take-over, the stage pools, the camera and the frame's
// frees; the effect pools are not stepped), plays the other
// side of the scene's hand-shakes (closes text windows, answers questions,
// presses Start, sets and clears story flags on given frames), notes what
// the frame asked for (messages opened, sounds, fades, disc requests) and
// returns a per-frame trace of the fields a test chose.
#pragma once
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "console/pad/pad.h"
#include "tests/game/core/fade_kit.h"
#include "tests/game/kit/card_kit.h"
#include "tests/game/kit/stage_kit.h"

// A class-0x20 actor that idles and frees itself when released (state 2):
// what a scene test's spawn lists make unless the test names a kind's routine.
inline constexpr Ps1Address kKitIdleActorRow = 0x80008000;
inline void kit_idle_actor(Ps1Address r) {
  if (ps1_r8(r + 8) == 2) func_80031824(r);
}
// The stage's class-0x20 kind table (laid at `tables`, named by the word at
// `table_word`): every kind runs kKitIdleActorRow in each of its eight states.
inline void kit_idle_class20_kinds(Ps1Address table_word, Ps1Address tables) {
  ps1_w32(table_word, tables);
  for (u32 k = 0; k < 0x80; ++k) ps1_w32(tables + 4 * k, tables + 0x400);
  for (u32 s = 0; s < 8; ++s) ps1_w32(tables + 0x400 + 4 * s, kKitIdleActorRow);
}

// One SceneCueRecord: cue, sub-cue, duration (-1: it stays) and the handler row.
struct KitCue {
  u8 cue, sub_cue;
  i16 duration;
  u32 handler;
};

class KitScenePlay {
 public:
  // The stage `stage` plays: its frame routine (the area runner row it names)
  // in the stage trigger table, the disc queue empty, the fade tables laid,
  // the player standing (mode 1, action 0) and the camera following.
  KitScenePlay(u32 stage, u32 stage_frame_row) : stage_(stage) {
    ps1_w32(kStageTriggerTable + 4 * stage, stage_frame_row);
    ps1_w32(kDiscQueueWritePtr, kDiscQueueAddr);
    ps1_w32(kDiscQueueHeadPtr, kDiscQueueAddr);
    fade_kit::lay_tables();
    game_block().state = kStatePlay;
    auto& p = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
    p.flags = 3;
    p.mode = 1;
    p.state = 0;
    ps1_w8(kCameraModeByte, 1);
  }

  // Scene `id`'s routine in the scene table.
  static void scene(u32 id, u32 row) { ps1_w32(kSceneRoutineTable + 4 * id, row); }
  // Cue rows at `at`, one SceneCueRecord each; returns `at`.
  static Ps1Address cues(Ps1Address at, const std::vector<KitCue>& rows) {
    for (u32 i = 0; i < rows.size(); ++i) {
      auto& r = ps1_rec<SceneCueRecord>(at + 8 * i);
      r.cue = rows[i].cue;
      r.sub_cue = rows[i].sub_cue;
      r.duration = rows[i].duration;
      ps1_w32(at + 8 * i + 4, rows[i].handler);
    }
    return at;
  }
  // A scene camera script at `at` that only ends (or the words given).
  static Ps1Address camera_script(Ps1Address at, const std::vector<u32>& words = {0xFF000000}) {
    for (u32 i = 0; i < words.size(); ++i) ps1_w32(at + 4 * i, words[i]);
    return at;
  }

  // A scene's slot record: a class-0x20 record of `kind` (live, drawn) named
  // by SceneWork's slot word `slot` and, when the stage keeps one, by entry
  // `slot` of its slot table; 0 when the pool is full.
  static Ps1Address slot_record(u32 slot, u8 kind, Ps1Address stage_table = 0) {
    const Ps1Address r = Pool_take_class20_actor();
    if (r == 0) return 0;
    auto& h = ps1_rec<ObjectHeader>(r);
    h.flags = 3;
    h.kind = kind;
    ps1_rec<SceneWork>(kSceneWorkAddr).slots[slot] = r;
    if (stage_table) ps1_w32(stage_table + 4 * slot, r);
    return r;
  }

  // What the kit plays on given frames (frame 1 is the first played).
  void press_start(u32 frame) { starts_[frame] = true; }
  void set_flag(u32 frame, u32 n) { flags_[frame].push_back({n, true}); }
  void clear_flag(u32 frame, u32 n) { flags_[frame].push_back({n, false}); }
  void answer(u32 frame, u32 a) { answers_[frame] = a; }
  void on_frame(u32 frame, std::function<void()> f) { actions_[frame].push_back(std::move(f)); }
  // What the test plays on every frame, after the frame's own actions (a
  // neighbour the kit does not run, such as the player's scripted-pose step).
  std::function<void()> each_frame;
  // A message stays open this many frames, then its window is closed as the
  // player's button would close it (0: windows are left open).
  u32 message_frames = 2;
  // A fade runs this many frames, then ends as its task would (0: fades are
  // left running).
  u32 fade_frames = 0;
  // The sound driver's step serves a pending mix-fade request at the end of
  // each frame (noted in `mix_fades` and the trace as "mix N"); off: the
  // request stays pending.
  bool serve_mix_fades = false;
  // Entering the target area of a stage change (after its byte is written).
  std::function<void()> enter_area;
  // A move within the stage (mode 0xFF) is served as the play state serves
  // it while a scene runs: the records without enable bit 5 are freed, the
  // target area is entered and the scene goes on (noted in `moves`); off:
  // the request stays pending.
  bool serve_moves = false;
  std::vector<u32> moves;

  // A field of the trace, read after every frame.
  void field(const std::string& name, std::function<i64()> read) { fields_.push_back({name, std::move(read), {}}); }
  void byte_field(const std::string& name, Ps1Address a) {
    field(name, [a] { return ps1_r8(a); });
  }
  void flag_field(u32 n) {
    field("f" + std::to_string(n), [n] { return Sce_flag_test(n); });
  }

  // Plays `frames` frames; the trace: for each frame where something changed
  // or happened, "N: name=value ... m<message> s<sound> fade <type> disc <type>.<word1>.<word2>".
  std::vector<std::string> play(u32 frames) {
    std::vector<std::string> out;
    for (u32 i = 0; i < frames; ++i) {
      const std::string row = frame();
      if (!row.empty()) out.push_back(std::to_string(frame_) + ":" + row);
    }
    return out;
  }
  // Plays until `done` holds after a frame, at most `limit` frames; the frames played.
  u32 play_until(const std::function<bool()>& done, u32 limit) {
    for (u32 i = 1; i <= limit; ++i) {
      frame();
      if (done()) return i;
    }
    return limit + 1;
  }
  u32 frame_number() const { return frame_; }
  // The values a field took, each change once, from the first frame on.
  std::vector<i64> history(const std::string& name) const {
    for (const Field& f : fields_)
      if (f.name == name) return f.values;
    return {};
  }
  // Everything noted since the kit began, in order.
  std::vector<i32> messages, sounds;
  std::vector<std::string> fades, discs;
  std::vector<i32> mix_fades;

 private:
  struct Field {
    std::string name;
    std::function<i64()> read;
    std::optional<i64> last;
    std::vector<i64> values;
  };
  struct FlagEvent {
    u32 n;
    bool set;
  };

  std::string frame() {
    ++frame_;
    auto& pad = ps1_rec<PadState>(kPadState1);
    pad.pressed = starts_.count(frame_) ? PAD_START : 0;
    for (const FlagEvent& e : flags_[frame_]) e.set ? func_8001DA8C(e.n) : Sce_flag_clear(e.n);
    for (auto& f : actions_[frame_]) f();
    if (each_frame) each_frame();
    if (answers_.count(frame_)) kit_text_answer(answers_[frame_]);
    if (fade_work().level == 0) fade_for_ = 0;
    if (fade_frames != 0 && fade_work().level != 0 && ++fade_for_ > fade_frames) {
      fade_kit::clear();
      fade_for_ = 0;
    }

    Scene_step_transition();
    Player_step_request();
    answer_stage_change();
    // The frame step's pools and camera (the effect pools are not stepped).
    Actor_step_pool_C0();
    take_pose();
    Actor_pools_update_distances();
    Actor_step_pool_40();
    Actor_step_pool_20();
    Actor_step_pool_60();
    Actor_step_pool_E0();
    Camera_scene_step();
    Pool_flush_pending_frees();

    std::string row;
    if (serve_mix_fades && ps1_r8(kMixerFadeByte) != 0) {
      mix_fades.push_back(ps1_r8(kMixerFadeByte));
      row += " mix " + std::to_string(ps1_r8(kMixerFadeByte));
      ps1_w8(kMixerFadeByte, 0);
    }
    for (Field& f : fields_) {
      const i64 v = f.read();
      if (!f.last || *f.last != v) {
        row += " " + f.name + "=" + std::to_string(v);
        f.values.push_back(v);
      }
      f.last = v;
    }
    note_windows(row);
    for (const i32 s : kit_take_sounds()) {
      sounds.push_back(s);
      row += " s" + std::to_string(s);
    }
    const std::string fade = fade_kit::started();
    if (fade != fade_) {
      if (!fade.empty()) {
        fades.push_back(fade);
        row += " " + fade;
      }
      fade_ = fade;
    }
    for (Ps1Address a = kDiscQueueAddr; a < ps1_r32(kDiscQueueWritePtr); a += sizeof(DiscRequest)) {
      const auto& r = ps1_rec<DiscRequest>(a);
      const std::string d = "disc " + std::to_string(r.type) + "." + std::to_string(r.word1) + "." +
                            std::to_string(r.word2);
      discs.push_back(d);
      row += " " + d;
    }
    ps1_w32(kDiscQueueWritePtr, kDiscQueueAddr);
    return row;
  }

  // The play state's answer to a stage change: a request (mode 1) is taken
  // (mode 2); once the script writes 3 the target area is entered.
  void answer_stage_change() {
    StageChangeRequest& r = stage_change_request();
    if (serve_moves && r.mode == kRequestMove) {
      Pool_free_or_shift(510, 0);
      ps1_w8(kGameStageArea + 1, r.target_area);
      moves.push_back(r.target_area);
      if (enter_area) enter_area();
      r.mode = kRequestNone;
    } else if (r.mode == 1) {
      r.mode = kRequestChange;
    } else if (r.mode == 3) {
      ps1_w8(kGameStageArea + 1, r.target_area);
      Sce_flag_clear(kFlagAreaSetUp);
      if (enter_area) enter_area();
      r.mode = kRequestNone;
    }
  }

  // What the player's input step does with a scene's pose: with input held
  // or scripted and the take-pose bit set, the pose becomes the player's.
  static void take_pose() {
    auto& p = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
    if ((p.control_flags & 0x60) == 0 || (p.control_flags & 0x10) == 0) return;
    std::memcpy(p.pos, p.saved_pos, 8);
    std::memcpy(p.pos_fx, p.saved_pos_fx, 16);
    std::memcpy(p.angle, p.saved_angle, 8);
    p.control_flags = static_cast<u8>(p.control_flags & ~0x10);
  }

  // A window that opened since the last frame is noted; one open for
  // `message_frames` frames is closed.
  void note_windows(std::string& row) {
    for (u32 n = 0; n < kMessageWindowCount; ++n) {
      // A window closed by a message in windows 0-3 keeps its status bit until the
      // next frame's windows run: the window's own flag says it is gone.
      const bool open = (ps1_r32(kTextStatusWord) & TextStatus::open_bit(n)) != 0 &&
                        (message_window(n).flags & TextFlag::kOpen) != 0;
      const u16 m = message_window(n).message;
      if (!open) {
        open_for_[n] = 0;
        continue;
      }
      if (open_for_[n] == 0 || m != shown_[n]) {
        messages.push_back(m);
        row += " m" + std::to_string(m);
        open_for_[n] = 0;
      }
      shown_[n] = m;
      if (++open_for_[n] >= message_frames && message_frames != 0) {
        Moji_stop_slot(static_cast<i32>(n));
        open_for_[n] = 0;
      }
    }
  }

  u32 stage_;
  u32 frame_ = 0;
  std::map<u32, bool> starts_;
  std::map<u32, std::vector<FlagEvent>> flags_;
  std::map<u32, u32> answers_;
  std::map<u32, std::vector<std::function<void()>>> actions_;
  std::vector<Field> fields_;
  u32 open_for_[kMessageWindowCount] = {};
  u16 shown_[kMessageWindowCount] = {};
  std::string fade_;
  u32 fade_for_ = 0;
};
