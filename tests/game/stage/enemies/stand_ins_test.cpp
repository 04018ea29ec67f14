// Stand-ins for unbuilt neighbours (see foe_stand_ins.h). When one of these
// functions is built, the link fails on two definitions: delete its stand-in.
#include "tests/game/stage/enemies/foe_stand_ins.h"

#include <string>

#include "game/actors/actors.h"
#include "game/stage/objects/objects.h"

KitCallLog& foe_log() {
  static KitCallLog log;
  return log;
}
std::string foe_logged(const std::string& prefix) {
  KitCallLog picked;
  for (const std::string& c : foe_log().calls)
    if (c.rfind(prefix, 0) == 0) picked.add(c);
  return picked.joined();
}
void foe_stand_ins_reset() {
  foe_log() = {};
}

namespace {
std::string at(Ps1Address p) {
  return std::to_string(ps1_load<i16>(p)) + "," + std::to_string(ps1_load<i16>(p + 2)) + "," +
         std::to_string(ps1_load<i16>(p + 4));
}
}  // namespace

void Stage_pickup_drop_first(Ps1Address, Ps1Address p) { foe_log().add("drop first " + at(p)); }
void Stage_pickup_drop_row(Ps1Address, Ps1Address p, i32 n) {
  foe_log().add("drop row " + std::to_string(n) + " " + at(p));
}
