// Stand-ins for unbuilt neighbours (see stand_ins.h). When one of these
// functions is built, the link fails on two definitions: delete its stand-in.
#include "tests/game/core/stand_ins.h"

#include <cstring>
#include <string>
#include <vector>

#include "console/sound/sndlib.h"

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/objects/objects.h"

// Keeps one call log for the whole test binary, filled from two sides: an observer that notes
// chosen sound library calls by name, and stage routines that note only that they ran. A test
// picks the sound codes, runs game code and reads the log, with a reset where older calls would
// blur the result. The stage tables hold addresses of those routines, which the rows tie to the
// host functions.
KitCallLog& stand_in_log() {
  static KitCallLog log;
  return log;
}
namespace {
std::vector<int>& logged_sound_calls() {
  static std::vector<int> codes;
  return codes;
}
void log_sound_call(int code, i32, i32, i32, i32) {
  for (int c : logged_sound_calls())
    if (c == code) stand_in_log().add(pc_snd_name(code));
}
}  // namespace

void stand_in_sound_calls(std::initializer_list<int> codes) {
  logged_sound_calls() = codes;
  pc_snd_observe_calls(log_sound_call);
}

void stand_ins_reset() {
  // With no codes left the observer matches nothing, though it stays registered with the sound
  // library.
  logged_sound_calls().clear();
  stand_in_log() = {};
}



namespace {
void stage_setup_routine() { stand_in_log().add("Stage_setup_routine"); }
void stage_entry_routine() { stand_in_log().add("Stage_entry_routine"); }
void stage_area_routine() { stand_in_log().add("Stage_area_routine"); }
}  // namespace

constexpr Ps1Address kRoutines = 0x80031000, kNoPacks = 0x8008A300;

void kit_stage_tables(KitRows& rows, std::initializer_list<u32> stages) {
  rows.add(kRoutines, stage_setup_routine, "stage_setup_routine");
  rows.add(kRoutines + 0x10, stage_entry_routine, "stage_entry_routine");
  rows.add(kRoutines + 0x20, stage_area_routine, "stage_area_routine");
  kit_stage_table_words(stages);
}

void kit_stage_table_words(std::initializer_list<u32> stages) {
  for (u32 i = 0; i < 16; ++i) ps1_w16(kNoPacks + 2 * i, 0xFFFF);
  for (u32 stage : stages) {
    // Entries are words, so stage 5 has its routine at + 20; the halfword rows below take 12 bytes
    // a stage, + 60 for stage 5.
    ps1_w32(kStageSetupTable + 4 * stage, kRoutines);
    ps1_w32(kStageEntryTable + 4 * stage, kRoutines + 0x10);
    ps1_w32(kStageAreaTable + 4 * stage, kRoutines + 0x20);
    ps1_w32(kStagePackLists + 4 * stage, kNoPacks);
    ps1_w32(kStageHalfwordRows + 12 * stage, 0);
    ps1_w8(kStageChoiceSlotBytes + stage, 0xFF);
  }
}
