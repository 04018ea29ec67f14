# qor_module(NAME SOURCES... [DEPS libs...]): one library for a subsystem folder.
# Sources whose functions have console addresses carry PC_R4_* rows; the build
# gathers them into the function tables (QorR4Tables.cmake).
set_property(GLOBAL PROPERTY QOR_R4_SOURCES "")
set_property(GLOBAL PROPERTY QOR_MODULE_TARGETS "")

# With GLOB, every .cpp/.S of the folder is a source (new files need no edit here).
function(qor_module name)
  cmake_parse_arguments(M "GLOB" "" "SOURCES;DEPS" ${ARGN})
  if(M_GLOB)
    file(GLOB _globbed CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.S)
    list(APPEND M_SOURCES ${_globbed})
  endif()
  # One side per platform: name_posix.* on Linux, name_win32.* on Windows.
  if(WIN32)
    list(FILTER M_SOURCES EXCLUDE REGEX "_posix\\.(cpp|S)$")
  else()
    list(FILTER M_SOURCES EXCLUDE REGEX "_win32\\.(cpp|S)$")
  endif()
  add_library(${name} STATIC ${M_SOURCES})
  if(WIN32)
    # A weak definition in a static library is not taken by the PE linker when
    # nothing else defines the name: on Windows the pending definitions are
    # plain ones ([[gnu::used]]), and the test binaries that stand in for
    # them link with the first definition winning (qor_test).
    foreach(s IN LISTS M_SOURCES)
      get_filename_component(_leaf ${s} NAME)
      if(_leaf STREQUAL "pending.cpp")
        set_source_files_properties(${s} PROPERTIES COMPILE_DEFINITIONS "weak=used")
      endif()
    endforeach()
  endif()
  # generated/: the overlays' binding headers (bind/OVL.h).
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${name} PUBLIC ${M_DEPS})
  set(abs "")
  foreach(s IN LISTS M_SOURCES)
    get_filename_component(p ${s} ABSOLUTE)
    list(APPEND abs ${p})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY QOR_R4_SOURCES ${abs})
  set_property(GLOBAL APPEND PROPERTY QOR_MODULE_TARGETS ${name})
endfunction()

# qor_test(NAME SOURCES... [POSIX_SOURCES...] [WIN32_SOURCES...] [LIBS libs...] [ENV k=v...] [TIMEOUT s]
#          [FIXTURES])
# POSIX_SOURCES fork, use FIFOs or run the Linux tools and build only there;
# WIN32_SOURCES only in the Windows build. A test left without sources is not built.
# FIXTURES: the test runs the Linux tools through tests/tools/disc_fixture.h;
# under Wine it takes what the Linux build's binary recorded.
function(qor_test name)
  cmake_parse_arguments(T "FIXTURES" "TIMEOUT" "SOURCES;POSIX_SOURCES;WIN32_SOURCES;LIBS;ENV" ${ARGN})
  if(WIN32)
    list(APPEND T_SOURCES ${T_WIN32_SOURCES})
  else()
    list(APPEND T_SOURCES ${T_POSIX_SOURCES})
  endif()
  if(NOT T_SOURCES)
    return()
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  add_dependencies(${name} qor_bind_headers)
  if(WIN32)
    # The environment is set through the host layer (test_env_win32.cpp).
    target_link_libraries(${name} PRIVATE qor_host_files)
    # A test's own stand-in for a pending routine comes first and wins over
    # the library's definition, as the weak definition yields on Linux.
    target_link_options(${name} PRIVATE -Wl,--allow-multiple-definition)
  endif()
  # GoogleTest's assertions are built to stand safely after an unbraced if;
  # GCC still suggests braces around them.
  target_compile_options(${name} PRIVATE -Wno-dangling-else)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE QOR_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                             QOR_BINARY_DIR="${PROJECT_BINARY_DIR}")
  # Set inside the binary: the properties of discovered tests keep only the
  # first item of a list.
  set(_env SDL_VIDEO_DRIVER=dummy SDL_AUDIO_DRIVER=dummy QOR_PC_MISSING= ${T_ENV})
  string(REPLACE ";" "|" _env "${_env}")
  if(WIN32)
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/test_env_win32.cpp)
  else()
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/test_env.cpp)
  endif()
  target_compile_definitions(${name} PRIVATE "QOR_TEST_ENV=\"${_env}\"")
  if(CMAKE_CROSSCOMPILING)
    # Run under Wine by tools/test-windows.sh, one binary at a time.
    set(_fixtures "")
    if(T_FIXTURES)
      set(_fixtures ":fixtures")
    endif()
    set_property(GLOBAL APPEND PROPERTY QOR_CROSS_TESTS "${name}:${T_TIMEOUT}${_fixtures}")
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${T_TIMEOUT})
  endif()
endfunction()

# qor_game_module(NAME): a game folder's library. Every .cpp of the folder is a
# source; it sees the console libraries and every other game library.
set_property(GLOBAL PROPERTY QOR_GAME_TARGETS "")
function(qor_game_module name)
  qor_module(${name} GLOB DEPS qor_memory qor_kernel qor_gpu qor_gte qor_cd qor_card qor_sound qor_pad ${ARGN})
  set_property(GLOBAL APPEND PROPERTY QOR_GAME_TARGETS ${name})
endfunction()
