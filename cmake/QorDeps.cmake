# SDL3 (installed or built by tools/deps.sh), libchdr, and the Dear ImGui sources.
find_package(SDL3 3.2 CONFIG REQUIRED)

set(QOR_CHDR_ROOT "" CACHE PATH "Prefix of a libchdr install")
find_path(CHDR_INCLUDE_DIR libchdr/chd.h HINTS ${QOR_CHDR_ROOT}/include)
if(WIN32)
  # The static build of tools/build-windows.sh, with its codecs.
  find_library(CHDR_LIBRARY chdr-static HINTS ${QOR_CHDR_ROOT}/lib)
  find_library(CHDR_LZMA_LIBRARY chdr-lzma HINTS ${QOR_CHDR_ROOT}/lib)
  find_library(CHDR_ZSTD_LIBRARY zstd HINTS ${QOR_CHDR_ROOT}/lib)
  set(ZLIB_USE_STATIC_LIBS ON)
  find_package(ZLIB REQUIRED)
  set(_chdr_extra ${CHDR_LZMA_LIBRARY} ${CHDR_ZSTD_LIBRARY} ZLIB::ZLIB)
else()
  find_library(CHDR_LIBRARY chdr HINTS ${QOR_CHDR_ROOT}/lib ${QOR_CHDR_ROOT}/lib64)
  set(_chdr_extra)
endif()
if(NOT CHDR_INCLUDE_DIR OR NOT CHDR_LIBRARY)
  message(FATAL_ERROR "libchdr not found: run tools/deps.sh and pass its -DQOR_CHDR_ROOT")
endif()
add_library(qor_chdr INTERFACE)
target_include_directories(qor_chdr INTERFACE ${CHDR_INCLUDE_DIR})
target_link_libraries(qor_chdr INTERFACE ${CHDR_LIBRARY} ${_chdr_extra})
get_filename_component(_chdr_libdir ${CHDR_LIBRARY} DIRECTORY)
set(CMAKE_BUILD_RPATH ${CMAKE_BUILD_RPATH} ${_chdr_libdir})
if(TARGET SDL3::SDL3)
  get_target_property(_sdl_loc SDL3::SDL3 LOCATION)
  if(_sdl_loc)
    get_filename_component(_sdl_libdir ${_sdl_loc} DIRECTORY)
    list(APPEND CMAKE_BUILD_RPATH ${_sdl_libdir})
  endif()
endif()

# libdw (elfutils): names the host functions of a trap report from the
# program's own symbol table, the file's static functions too.
if(UNIX)
  find_path(DW_INCLUDE_DIR elfutils/libdwfl.h)
  find_library(DW_LIBRARY dw)
  if(NOT DW_INCLUDE_DIR OR NOT DW_LIBRARY)
    message(FATAL_ERROR "libdw not found: run tools/deps.sh (it installs libdw-dev)")
  endif()
  add_library(qor_dw INTERFACE)
  target_include_directories(qor_dw INTERFACE ${DW_INCLUDE_DIR})
  target_link_libraries(qor_dw INTERFACE ${DW_LIBRARY})
endif()

set(QOR_IMGUI_DIR "" CACHE PATH "Dear ImGui source tree (1.92.x)")
if(NOT EXISTS ${QOR_IMGUI_DIR}/imgui.cpp)
  message(FATAL_ERROR "Dear ImGui sources not found: run tools/deps.sh and pass its -DQOR_IMGUI_DIR")
endif()
add_library(qor_imgui STATIC
  ${QOR_IMGUI_DIR}/imgui.cpp
  ${QOR_IMGUI_DIR}/imgui_draw.cpp
  ${QOR_IMGUI_DIR}/imgui_tables.cpp
  ${QOR_IMGUI_DIR}/imgui_widgets.cpp
  ${QOR_IMGUI_DIR}/imgui_demo.cpp
  ${QOR_IMGUI_DIR}/backends/imgui_impl_sdl3.cpp
  ${QOR_IMGUI_DIR}/backends/imgui_impl_sdlrenderer3.cpp)
target_include_directories(qor_imgui SYSTEM PUBLIC ${QOR_IMGUI_DIR} ${QOR_IMGUI_DIR}/backends)
target_link_libraries(qor_imgui PUBLIC SDL3::SDL3)
target_compile_options(qor_imgui PRIVATE -w)
