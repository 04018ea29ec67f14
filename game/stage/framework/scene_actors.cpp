#include "game/stage/framework/scene_actors.h"

#include "game/actors/actors.h"
#include "game/stage/framework/framework.h"
#include "game/stage/objects/objects.h"

namespace stg {

i32 Stg_init_script_pair_cursor(Ps1Address, Ps1Address cursor, u32 index, const ScriptPairTables& t) {
  auto& c = ps1_rec<HalfwordScriptPairCursor>(cursor);
  c.value_a = c.value_b = 0;
  c.previous_a = c.previous_b = -1;
  c.cursor_a = c.cursor_b = 0;
  c.script_a = ps1_r32(t.a + 4 * index);
  c.script_b = ps1_r32(t.b + 4 * index);
  return 0;
}

i32 Stg_select_halfword_script_pair(Ps1Address owner, Ps1Address cursor, u32 index, const ScriptPairTables& t) {
  return Stg_init_script_pair_cursor(owner, cursor, index, {t.a, t.a});
}

}  // namespace stg
