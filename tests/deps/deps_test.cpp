// The three libraries link and answer.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <libchdr/chd.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

TEST(Deps, SdlReportsItsVersion) {
  int v = SDL_GetVersion();
  EXPECT_GE(SDL_VERSIONNUM_MAJOR(v), 3);
  ASSERT_TRUE(SDL_Init(0));
  SDL_Quit();
}

TEST(Deps, ImguiMatchesItsHeaders) {
  ASSERT_TRUE(IMGUI_CHECKVERSION());
  ImGuiContext* ctx = ImGui::CreateContext();
  ASSERT_NE(ctx, nullptr);
  ImGui::DestroyContext(ctx);
}

TEST(Deps, ChdrRefusesAFileThatIsNotAChd) {
  std::string name = (std::filesystem::temp_directory_path() / "qor-deps-XXXXXX").string();
  char* path = name.data();
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, "not a chd file at all", 21), 21);
  close(fd);
  chd_file* chd = nullptr;
  chd_error err = chd_open(path, CHD_OPEN_READ, nullptr, &chd);
  EXPECT_NE(err, CHDERR_NONE);
  EXPECT_NE(chd_error_string(err), nullptr);
  std::remove(path);
}
