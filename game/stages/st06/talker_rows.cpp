// Stage overlay 0x06: its five talker links, each the talker's routines bound
// to the link's subtype table, ReachBox and target-yaw word. Links 3 and 5
// lack some routines (their mode lists name stage routines there).
#include "game/stage/town/talk.h"
#include "game/stages/st06/st06.h"

namespace st06 {
// Gives each of five talker links its own data for one set of shared talker routines. A row joins
// a routine to a link by naming that link's constant, and the routines that wait for a request or
// turn back are bound without one. Apart from the frame updates, the hex ending of a row name
// groups the rows of one link, and several endings match the mode tables that the dispatchers in
// talking_actors.cpp call through, such as 0x80125130 and 0x8012513C.
inline constexpr stg::Talker kTalker1{.subtypes = 0x80125150, .reach = 0x80125158, .target_yaw = 0x8012BA08};
// Has the same three fields as link 1 and fills the same six rows, with separate addresses so that
// the two talkers keep their turns apart.
inline constexpr stg::Talker kTalker2{.subtypes = 0x801251B8, .reach = 0x801251C0, .target_yaw = 0x8012BA30};
// No subtypes are named, so that member keeps its default; no frame update row may be bound to
// this link. The yaw word is the one the contribution desk turns to.
inline constexpr stg::Talker kTalker3{.reach = 0x801251E4, .target_yaw = 0x8012BA38};
// The reach address is also the data row that St06_talker_init_53D0 stores in the record.
inline constexpr stg::Talker kTalker4{.subtypes = 0x801253F0, .reach = 0x801253F8, .target_yaw = 0x8012BA70};
// Reach is left at its default. St06_turn_to_player_then_post_request reads this same yaw word for
// its turn.
inline constexpr stg::Talker kTalker5{.subtypes = 0x80125438, .target_yaw = 0x8012BA88};
}  // namespace st06

// The constant at the end of a row must belong to the same link as the name's ending, or one
// talker would use another's table and yaw.
PC_R4_OVL_REC(st06, Stg_talker_frame_update_1AD8, PLACEHOLDER, stg::Stg_talker_frame_update, st06::kTalker1)
PC_R4_OVL_REC(st06, Stg_talker_init_keep_f09_513C, PLACEHOLDER, stg::Stg_talker_init_keep_f09, st06::kTalker1)
PC_R4_OVL_REC(st06, Stg_talker_wait_select_5130, PLACEHOLDER, stg::Stg_talker_wait_select, st06::kTalker1)
PC_R4_OVL_REC(st06, Stg_talker_turn_to_player_request_513C, PLACEHOLDER, stg::Stg_talker_turn_to_player_request,
              st06::kTalker1)
PC_R4_OVL_REC(st06, Stg_talker_wait_request_done_513C, PLACEHOLDER, stg::Stg_talker_wait_request_done)
PC_R4_OVL_REC(st06, Stg_talker_turn_back_release_513C, PLACEHOLDER, stg::Stg_talker_turn_back_release)

PC_R4_OVL_REC(st06, Stg_talker_frame_update_1AFC, PLACEHOLDER, stg::Stg_talker_frame_update, st06::kTalker2)
PC_R4_OVL_REC(st06, Stg_talker_init_keep_f09_51A4, PLACEHOLDER, stg::Stg_talker_init_keep_f09, st06::kTalker2)
PC_R4_OVL_REC(st06, Stg_talker_wait_select_5198, PLACEHOLDER, stg::Stg_talker_wait_select, st06::kTalker2)
PC_R4_OVL_REC(st06, Stg_talker_turn_to_player_request_51A4, PLACEHOLDER, stg::Stg_talker_turn_to_player_request,
              st06::kTalker2)
PC_R4_OVL_REC(st06, Stg_talker_wait_request_done_51A4, PLACEHOLDER, stg::Stg_talker_wait_request_done)
PC_R4_OVL_REC(st06, Stg_talker_turn_back_release_51A4, PLACEHOLDER, stg::Stg_talker_turn_back_release)

PC_R4_OVL_REC(st06, Stg_talker_init_keep_f09_51CC, PLACEHOLDER, stg::Stg_talker_init_keep_f09, st06::kTalker3)
PC_R4_OVL_REC(st06, Stg_talker_wait_select_51CC, PLACEHOLDER, stg::Stg_talker_wait_select, st06::kTalker3)

PC_R4_OVL_REC(st06, Stg_talker_frame_update_1B48, PLACEHOLDER, stg::Stg_talker_frame_update, st06::kTalker4)
PC_R4_OVL_REC(st06, Stg_talker_init_keep_f09_53DC, PLACEHOLDER, stg::Stg_talker_init_keep_f09, st06::kTalker4)
PC_R4_OVL_REC(st06, Stg_talker_wait_select_53D0, PLACEHOLDER, stg::Stg_talker_wait_select, st06::kTalker4)
PC_R4_OVL_REC(st06, Stg_talker_turn_to_player_request_53DC, PLACEHOLDER, stg::Stg_talker_turn_to_player_request,
              st06::kTalker4)
PC_R4_OVL_REC(st06, Stg_talker_wait_request_done_53DC, PLACEHOLDER, stg::Stg_talker_wait_request_done)
PC_R4_OVL_REC(st06, Stg_talker_turn_back_release_53DC, PLACEHOLDER, stg::Stg_talker_turn_back_release)

PC_R4_OVL_REC(st06, Stg_talker_frame_update_1B78, PLACEHOLDER, stg::Stg_talker_frame_update, st06::kTalker5)
PC_R4_OVL_REC(st06, Stg_talker_wait_select_5418, PLACEHOLDER, stg::Stg_talker_wait_select, st06::kTalker5)
PC_R4_OVL_REC(st06, Stg_talker_wait_request_done_5424, PLACEHOLDER, stg::Stg_talker_wait_request_done)
PC_R4_OVL_REC(st06, Stg_talker_turn_back_release_5424, PLACEHOLDER, stg::Stg_talker_turn_back_release)
