// Stage overlay 0x01: its kind tables, trampolines, area set-up and area
// handlers, each a row bound to this overlay's stage data.
#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/enemies/enemies.h"
#include "game/stages/st01/st01.h"

namespace st01 {
namespace {

}  // namespace

inline constexpr stg::KindTables kKindTables{.class20 = 0x80100C88, .class40 = 0x80100CC8, .class60 = 0x80100CCC, .effects = 0x80100CD0, .classC0 = 0x80100CD4, .classE0 = 0x80100D58};
inline constexpr stg::AreaSetup kAreaSetup{.backgrounds = 0x80100D5C, .exits = 0x80100DA4, .spawns = 0x80100D88, .env_records = 0x80100DA8, .env_index = 0x80100EF8, .env_base = 0x80100E20};

}  // namespace st01

PC_R4_OVL_VOID(st01, Stg_install_kind_handlers, PLACEHOLDER, stg::Stg_install_kind_handlers, st01::kKindTables)
PC_R4_OVL_VOID(st01, Stg_entry_setup, PLACEHOLDER, stg::Stg_entry_setup, st01::kAreaSetup)
