// Stage overlay 0x1C, the museum: relic donation, the collection band that
// chooses the galleries' people, and the relics on display.
#pragma once
#include "game/core/core.h"
#include "game/stages/st1c/st1c.h"

namespace st1c {

inline constexpr u32 kRelicCount = 8;
inline constexpr u32 kFlagDonated = 56;   // + relic
inline constexpr u32 kFlagIntroGiven = 64;
inline constexpr u32 kFlagHeld = 1355;    // + relic
inline constexpr Ps1Address kRelicValues = 0x80103CC4;   // a byte per relic
inline constexpr Ps1Address kEntryGalleryLists = 0x80103C3C;  // SpawnListPair by band
inline constexpr Ps1Address kUpperGalleryLists = 0x80103C5C;
inline constexpr Ps1Address kRelicDisplayRows = 0x80104484;  // i16 x, y, z, yaw by relic
inline constexpr Ps1Address kRelicSubtypes = 0x801044C4;
inline constexpr Ps1Address kRelicDisplayTable = 0x801044CC;
inline constexpr Ps1Address kReceptionistTable = 0x80104460;
inline constexpr Ps1Address kReceptionistStates = 0x8010446C;
inline constexpr u8 kRelicDisplayKind = 0x22;

i32 St1c_scene_flag_score_band();
i32 St1c_first_set_flag_index_54B();
i32 Museum_setup_entry_gallery(Ps1Address area_work);
i32 Museum_setup_upper_gallery(Ps1Address area_work);
i32 Museum_step_relic_display(Ps1Address record);
i32 Museum_init_receptionist(Ps1Address record);
i32 Museum_step_receptionist_run(Ps1Address record);
i32 Museum_wait_receptionist_talk(Ps1Address record);
i32 Museum_step_receptionist_intro(Ps1Address record);
i32 Museum_step_relic_donation(Ps1Address record);
i32 St1c_defer_record_3C0_free_343C(Ps1Address record);

}  // namespace st1c
