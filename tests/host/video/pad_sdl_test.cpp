#include "host/video/pad_sdl.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class PadSdl : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SDL_Init(SDL_INIT_GAMEPAD | SDL_INIT_EVENTS)) << SDL_GetError();
    ASSERT_EQ(pc_pad_sdl_init(), 0);
    reset_bindings();
  }
  void TearDown() override {
    for (SDL_JoystickID id : virtuals_) SDL_DetachVirtualJoystick(id);
    drain();
    pc_pad_sdl_set_admit_filter(nullptr, nullptr);
    pc_pad_sdl_quit();
    SDL_Quit();
  }
  static void reset_bindings() {
    for (int kind = 0; kind < 2; ++kind) {
      int n = 0;
      PcPadBinding* rows = const_cast<PcPadBinding*>(pc_pad_sdl_rows(kind, &n));
      for (int i = 0; i < n; ++i) rows[i].code = rows[i].def;
    }
  }
  static void drain() {
    SDL_UpdateGamepads();
    SDL_Event e;
    while (SDL_PollEvent(&e)) pc_pad_sdl_handle_event(&e);
  }
  static void key(SDL_Scancode s, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_EVENT_KEY_DOWN : SDL_EVENT_KEY_UP;
    e.key.scancode = s;
    e.key.down = down;
    pc_pad_sdl_handle_event(&e);
  }
  SDL_JoystickID attach() {
    SDL_VirtualJoystickDesc d;
    SDL_INIT_INTERFACE(&d);
    d.type = SDL_JOYSTICK_TYPE_GAMEPAD;
    d.naxes = SDL_GAMEPAD_AXIS_COUNT;
    d.nbuttons = SDL_GAMEPAD_BUTTON_COUNT;
    d.button_mask = (1u << SDL_GAMEPAD_BUTTON_COUNT) - 1;
    d.axis_mask = (1u << SDL_GAMEPAD_AXIS_COUNT) - 1;
    d.name = "test pad";
    const SDL_JoystickID id = SDL_AttachVirtualJoystick(&d);
    EXPECT_NE(id, 0u) << SDL_GetError();
    virtuals_.push_back(id);
    drain();
    return id;
  }
  std::vector<SDL_JoystickID> virtuals_;
};

TEST_F(PadSdl, DefaultKeysPressTheirBits) {
  const struct {
    SDL_Scancode key;
    PadMask mask;
  } cases[] = {{SDL_SCANCODE_UP, PAD_UP},         {SDL_SCANCODE_Z, PAD_CROSS},        {SDL_SCANCODE_A, PAD_SQUARE},
               {SDL_SCANCODE_1, PAD_L2},          {SDL_SCANCODE_RETURN, PAD_START},   {SDL_SCANCODE_KP_ENTER, PAD_START},
               {SDL_SCANCODE_RSHIFT, PAD_SELECT}, {SDL_SCANCODE_SPACE, 0}};
  for (const auto& c : cases) {
    key(c.key, true);
    EXPECT_EQ(pc_pad_sdl_mask(), c.mask) << SDL_GetScancodeName(c.key);
    key(c.key, false);
    EXPECT_EQ(pc_pad_sdl_mask(), 0);
  }
  key(SDL_SCANCODE_LEFT, true);
  key(SDL_SCANCODE_X, true);
  EXPECT_EQ(pc_pad_sdl_mask(), PAD_LEFT | PAD_CIRCLE);
  SDL_Event lost{};
  lost.type = SDL_EVENT_WINDOW_FOCUS_LOST;
  pc_pad_sdl_handle_event(&lost);
  EXPECT_EQ(pc_pad_sdl_mask(), 0) << "losing the focus releases every key";
}

TEST_F(PadSdl, BindingReplacesEveryRowOfTheMask) {
  ASSERT_EQ(pc_pad_sdl_bind(PC_PAD_KEYBOARD, PAD_START, "Space"), 0);
  key(SDL_SCANCODE_KP_ENTER, true);
  key(SDL_SCANCODE_RETURN, true);
  EXPECT_EQ(pc_pad_sdl_mask(), 0) << "neither old start key starts";
  key(SDL_SCANCODE_SPACE, true);
  EXPECT_EQ(pc_pad_sdl_mask(), PAD_START);

  const struct {
    int kind;
    u16 mask;
    const char* name;
  } refused[] = {{PC_PAD_KEYBOARD, PAD_CROSS, "Escape"}, {PC_PAD_KEYBOARD, PAD_CROSS, "F11"},
                 {PC_PAD_KEYBOARD, PAD_CROSS, "no such key"}, {PC_PAD_KEYBOARD, PAD_CROSS | PAD_UP, "B"},
                 {PC_PAD_GAMEPAD, PAD_CROSS, "kazoo"}, {PC_PAD_GAMEPAD, 0, "south"}};
  for (const auto& r : refused) EXPECT_EQ(pc_pad_sdl_bind(r.kind, r.mask, r.name), -1) << r.name;
  int n = 0;
  const PcPadBinding* keys = pc_pad_sdl_rows(PC_PAD_KEYBOARD, &n);
  EXPECT_EQ(keys[4].code, SDL_SCANCODE_Z) << "a refused name changes nothing";

  ASSERT_EQ(pc_pad_sdl_bind(PC_PAD_KEYBOARD, PAD_L3, "none"), 0);
  ASSERT_EQ(pc_pad_sdl_bind(PC_PAD_GAMEPAD, PAD_CROSS, "north"), 0);
  const PcPadBinding* pads = pc_pad_sdl_rows(PC_PAD_GAMEPAD, &n);
  EXPECT_EQ(pads[0].code, SDL_GAMEPAD_BUTTON_NORTH);
  ASSERT_EQ(pc_pad_sdl_bind(PC_PAD_GAMEPAD, PAD_L2, "right_trigger"), 0);
  EXPECT_EQ(pads[14].code, PC_PAD_RIGHT_TRIGGER);
  ASSERT_EQ(pc_pad_sdl_bind(PC_PAD_GAMEPAD, PAD_R2, "none"), 0);
  EXPECT_EQ(pads[15].code, -1);
}

TEST_F(PadSdl, DefaultNames) {
  const struct {
    int kind;
    u16 mask;
    const char* name;
  } cases[] = {{PC_PAD_KEYBOARD, PAD_START, "Return"}, {PC_PAD_KEYBOARD, PAD_L3, ""},
               {PC_PAD_KEYBOARD, PAD_SELECT, "Right Shift"}, {PC_PAD_GAMEPAD, PAD_L2, "left_trigger"},
               {PC_PAD_GAMEPAD, PAD_R2, "right_trigger"}, {PC_PAD_GAMEPAD, PAD_CROSS, "a"},
               {PC_PAD_GAMEPAD, PAD_START, "start"}};
  for (const auto& c : cases) {
    const char* got = pc_pad_sdl_default_name(c.kind, c.mask);
    ASSERT_NE(got, nullptr);
    EXPECT_STREQ(got, c.name);
  }
  EXPECT_EQ(pc_pad_sdl_default_name(PC_PAD_KEYBOARD, 0x0003), nullptr);
  pc_pad_sdl_bind(PC_PAD_KEYBOARD, PAD_START, "Space");
  EXPECT_STREQ(pc_pad_sdl_default_name(PC_PAD_KEYBOARD, PAD_START), "Return") << "the default, not the binding";
}

TEST_F(PadSdl, GamepadButtonsSticksAndTriggers) {
  attach();
  ASSERT_EQ(pc_pad_sdl_gamepad_count(), 1);
  SDL_Joystick* j = SDL_OpenJoystick(virtuals_[0]);
  ASSERT_NE(j, nullptr);
  const struct {
    int axis;
    int value;
    PadMask mask;
  } axes[] = {
      {SDL_GAMEPAD_AXIS_LEFTX, -16384, PAD_LEFT}, {SDL_GAMEPAD_AXIS_LEFTX, -16383, 0},
      {SDL_GAMEPAD_AXIS_LEFTX, 16383, 0},         {SDL_GAMEPAD_AXIS_LEFTX, 16384, PAD_RIGHT},
      {SDL_GAMEPAD_AXIS_LEFTY, -16384, PAD_UP},   {SDL_GAMEPAD_AXIS_LEFTY, 16384, PAD_DOWN},
      {SDL_GAMEPAD_AXIS_LEFTY, 16383, 0},
  };
  for (const auto& a : axes) {
    SDL_SetJoystickVirtualAxis(j, a.axis, static_cast<Sint16>(a.value));
    SDL_UpdateGamepads();
    EXPECT_EQ(pc_pad_sdl_mask(), a.mask) << "axis " << a.axis << " at " << a.value;
    SDL_SetJoystickVirtualAxis(j, a.axis, 0);
  }
  SDL_UpdateGamepads();
  // Triggers go through the gamepad's own axis: read back what SDL made of the raw value.
  SDL_Gamepad* g = SDL_GetGamepadFromID(virtuals_[0]);
  ASSERT_NE(g, nullptr);
  // Held above 16,383: find the raw values SDL turns into 16,383 and 16,384.
  bool edge_seen[2] = {};
  for (int raw = -8; raw <= 8; ++raw) {
    SDL_SetJoystickVirtualAxis(j, SDL_GAMEPAD_AXIS_LEFT_TRIGGER, static_cast<Sint16>(raw));
    SDL_UpdateGamepads();
    const int v = SDL_GetGamepadAxis(g, SDL_GAMEPAD_AXIS_LEFT_TRIGGER);
    if (v != 16383 && v != 16384) continue;
    edge_seen[v - 16383] = true;
    EXPECT_EQ(pc_pad_sdl_mask(), v == 16384 ? PAD_L2 : 0) << "trigger at " << v;
  }
  EXPECT_TRUE(edge_seen[0] && edge_seen[1]);
  SDL_SetJoystickVirtualAxis(j, SDL_GAMEPAD_AXIS_LEFT_TRIGGER, -32768);
  SDL_UpdateGamepads();
  EXPECT_EQ(pc_pad_sdl_mask(), 0) << "a released trigger";
  SDL_SetJoystickVirtualAxis(j, SDL_GAMEPAD_AXIS_LEFT_TRIGGER, 32767);
  SDL_UpdateGamepads();
  EXPECT_EQ(pc_pad_sdl_mask(), PAD_L2);
  SDL_SetJoystickVirtualAxis(j, SDL_GAMEPAD_AXIS_LEFT_TRIGGER, -32768);
  SDL_SetJoystickVirtualButton(j, SDL_GAMEPAD_BUTTON_SOUTH, true);
  SDL_SetJoystickVirtualButton(j, SDL_GAMEPAD_BUTTON_DPAD_UP, true);
  SDL_UpdateGamepads();
  EXPECT_EQ(pc_pad_sdl_mask(), PAD_CROSS | PAD_UP);
  key(SDL_SCANCODE_S, true);
  EXPECT_EQ(pc_pad_sdl_mask(), PAD_CROSS | PAD_UP | PAD_TRIANGLE) << "keyboard and gamepad add up";
  SDL_CloseJoystick(j);
}

TEST_F(PadSdl, FourSlotsHotPlugAndTheAdmitFilter) {
  for (int i = 0; i < 5; ++i) attach();
  EXPECT_EQ(pc_pad_sdl_gamepad_count(), 4) << "a fifth gamepad is not opened";
  SDL_DetachVirtualJoystick(virtuals_[1]);
  virtuals_.erase(virtuals_.begin() + 1);
  drain();
  EXPECT_EQ(pc_pad_sdl_gamepad_count(), 3);
  attach();
  EXPECT_EQ(pc_pad_sdl_gamepad_count(), 4) << "the freed slot takes the next one";
  for (SDL_JoystickID id : virtuals_) SDL_DetachVirtualJoystick(id);
  virtuals_.clear();
  drain();
  EXPECT_EQ(pc_pad_sdl_gamepad_count(), 0);

  int refuse = 0;
  pc_pad_sdl_set_admit_filter([](SDL_JoystickID, void* user) { return *static_cast<int*>(user); }, &refuse);
  attach();
  EXPECT_EQ(pc_pad_sdl_gamepad_count(), 0) << "refused by the filter";
}

TEST_F(PadSdl, SourceOfThePadEmulation) {
  EXPECT_EQ(pc_pad_set_source(pc_pad_sdl_mask), pc_pad_sdl_mask);
  pc_pad_sdl_quit();
  EXPECT_EQ(pc_pad_set_source(nullptr), nullptr) << "quit removes the source";
  EXPECT_EQ(pc_pad_sdl_init(), 0);
}

}  // namespace
