// Frames of the menu-like screens for tests: pad 1's newly pressed mask laid
// in, the screen's handler run once, then a pass of two vertical blanks ending
// in the disc supervisor; the sound requests of the frame read back from the
// game's sound queue. Data packs on the test disc write their own number into
// a marker word, so a test sees which pack was read last.
#pragma once
#include <functional>
#include <map>
#include <utility>
#include <string>
#include <vector>

#include "game/core/core.h"
#include "tests/game/core/disc_game.h"
#include "tests/game/kit/pack_builder.h"
#include "tests/game/kit/render_kit.h"

namespace screen_frames {

inline constexpr Ps1Address kPackMarker = 0x80110000;

// Sound ids queued since the queue was last emptied, in order.
inline std::vector<i32> queued_sounds() {
  std::vector<i32> ids;
  for (Ps1Address a = kSoundCommandQueueAddr; a < ps1_r32(kSoundCommandWritePtr); a += sizeof(SoundCommand))
    ids.push_back(ps1_rec<SoundCommand>(a).id);
  return ids;
}

class ScreenGame : public disc_game::DiscGame {
 protected:
  void SetUp() override {
    DiscGame::SetUp();
    kit_render_setup();
  }

  // The disc: data pack n (listed as disc file n) writes n at kPackMarker,
  // after the raw bytes `extra` gives it for its address, if any.
  void marker_packs(const std::vector<u32>& packs,
                    const std::map<u32, std::pair<Ps1Address, std::vector<u8>>>& extra = {}) {
    std::vector<std::string> args;
    for (u32 n : packs) {
      const std::vector<u8> word = {static_cast<u8>(n), static_cast<u8>(n >> 8), 0, 0};
      kit::PackBuilder b;
      if (const auto e = extra.find(n); e != extra.end()) b.raw(e->second.first, e->second.second);
      args.push_back("--file");
      args.push_back(file_arg("PACK" + std::to_string(n), b.raw(kPackMarker, word).end()));
    }
    args.push_back("--sectors");
    args.push_back("400");
    make_disc(args);
    for (u32 n : packs) list(n, "PACK" + std::to_string(n));
    Cd_loader_init();
  }

  // One frame: the display table emptied and the primitive area rewound as
  // the frame loop's flip leaves them, the pad's newly pressed mask, the
  // handler, the pass. Returns the sounds the frame queued.
  std::vector<i32> step(const std::function<void()>& handler, u16 pressed = 0, u16 held = 0) {
    ClearOTagR(ps1_ptr<u32>(kKitDisplayBuffer + 0x70), 8);
    ps1_w32(kScratchPrimArea, kKitPrimArea);
    ps1_w32(kSoundCommandWritePtr, kSoundCommandQueueAddr);
    ps1_w16(kPad1PressedMask, pressed);
    ps1_w16(kPad1HeldMask, held);
    handler();
    frame();
    return queued_sounds();
  }
};

}  // namespace screen_frames
