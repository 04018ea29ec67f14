// Card services and the save and load screen.
#include "game/core/card_screens.h"

#include "console/card/card.h"
#include "console/kernel/kernel.h"
#include "game/core/core.h"

namespace {

struct EventRow {
  u32 cls, spec;
};
constexpr EventRow kEventRows[kCardEventCount] = {
    {PC_CARD_CLASS_SW, PC_CARD_SPEC_IOE}, {PC_CARD_CLASS_SW, PC_CARD_SPEC_ERROR},
    {PC_CARD_CLASS_SW, PC_CARD_SPEC_TIMEOUT}, {PC_CARD_CLASS_SW, PC_CARD_SPEC_NEW},
    {PC_CARD_CLASS_HW, PC_CARD_SPEC_IOE}, {PC_CARD_CLASS_HW, PC_CARD_SPEC_ERROR},
    {PC_CARD_CLASS_HW, PC_CARD_SPEC_TIMEOUT}, {PC_CARD_CLASS_HW, PC_CARD_SPEC_NEW},
};

CardScreenWork& work() { return ps1_rec<CardScreenWork>(kCardScreenWorkAddr); }

}  // namespace

void Card_init() {
  PsyQ_EnterCriticalSection();
  for (u32 i = 0; i < kCardEventCount; ++i)
    ps1_w32(kCardEventsAddr + 4 * i, OpenEvent(kEventRows[i].cls, kEventRows[i].spec, PC_EVENT_MODE_READY, nullptr));
  for (u32 i = 0; i < kCardEventCount; ++i) EnableEvent(ps1_r32(kCardEventsAddr + 4 * i));
  PsyQ_ExitCriticalSection();
  InitCARD(1);
  StartCARD();
  _bu_init();
}
PC_R4_FN(Card_init, PLACEHOLDER)

void Card_clear_screen_work() {
  CardScreenWork& w = work();
  w.open = 0;
  w.mode = 0;
  w.page = 0;
  w.step = 0;
  w.damaged_slot = 0;
}
PC_R4_FN(Card_clear_screen_work, PLACEHOLDER)
