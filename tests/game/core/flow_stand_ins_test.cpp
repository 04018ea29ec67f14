// Stand-ins for the unbuilt neighbours of the frame loop, the boot task and the
// game states (see flow_stand_ins.h). When one of them is built, the link fails
// on two definitions: delete its stand-in here.
#include "tests/game/core/flow_stand_ins.h"

#include <string>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"

namespace {
void logged(const char* name) { stand_in_log().add(name); }
void logged(const char* name, i32 v) { stand_in_log().add(std::string(name) + "(" + std::to_string(v) + ")"); }
}  // namespace

FlowAnswers& flow_answers() {
  static FlowAnswers a;
  return a;
}

void Player_resume_sounds(Ps1Address record) {
  logged(record == kPlayerRecordAddr ? "Player_resume_sounds" : "Player_resume_sounds(other)");
}
i32 Player_refill_selected_weapon() {
  logged("Player_refill_selected_weapon");
  return 0;
}
void Player_stage_reset(i32 v) { logged("Player_stage_reset", v); }
void Player_place_at_spawn(Ps1Address record, Ps1Address spawn, i32 flag) {
  stand_in_log().add("Player_place_at_spawn(" + std::to_string(record == kPlayerRecordAddr) + "," +
                     std::to_string(spawn == kStageChangeRequestAddr) + "," + std::to_string(flag) + ")");
}
// The player hold answers from the table; the release and the scene camera log.
i32 func_80042238(Ps1Address player) {
  stand_in_log().add(player == kPlayerRecordAddr ? "hold" : "hold(other)");
  return flow_answers().player_idle;
}
void func_80042314(Ps1Address player) { stand_in_log().add(player == kPlayerRecordAddr ? "release" : "release(other)"); }
