# The function tables: gathered from the PC_R4_* rows of every module source,
# sorted and checked by tools/r4gen.py at build time.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
get_property(_r4_sources GLOBAL PROPERTY QOR_R4_SOURCES)
get_property(_r4_modules GLOBAL PROPERTY QOR_MODULE_TARGETS)
list(FILTER _r4_sources INCLUDE REGEX "\\.(cpp|cc)$")
set(_r4_list ${PROJECT_BINARY_DIR}/generated/r4_sources.txt)
string(REPLACE ";" "\n" _r4_lines "${_r4_sources}")
file(CONFIGURE OUTPUT ${_r4_list} CONTENT "${_r4_lines}\n")
file(GLOB_RECURSE _r4_manifests CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/game/*.rows)

# The overlays' binding headers (bind/OVL.h): the rows of each overlay's family
# bindings, written before any game source compiles (and once at configure
# time, so that every target finds them).
set(_bind_cmd ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/ovlbind.py --sources ${_r4_list}
    --out ${PROJECT_BINARY_DIR}/generated)
execute_process(COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/ovlbind.py --overlays
                OUTPUT_VARIABLE _bind_overlays OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "\n" ";" _bind_overlays "${_bind_overlays}")
set(_bind_headers "")
foreach(o IN LISTS _bind_overlays)
  list(APPEND _bind_headers ${PROJECT_BINARY_DIR}/generated/bind/${o}.h)
endforeach()
execute_process(COMMAND ${_bind_cmd} RESULT_VARIABLE _bind_rc)
if(NOT _bind_rc EQUAL 0)
  message(FATAL_ERROR "tools/ovlbind.py failed")
endif()
add_custom_command(
  OUTPUT ${_bind_headers}
  COMMAND ${_bind_cmd}
  DEPENDS ${PROJECT_SOURCE_DIR}/tools/ovlbind.py ${_r4_sources} ${_r4_list} ${_r4_manifests}
  COMMENT "Writing the overlay binding headers"
  VERBATIM)
add_custom_target(qor_bind_headers DEPENDS ${_bind_headers})
foreach(t IN LISTS _r4_modules)
  add_dependencies(${t} qor_bind_headers)
endforeach()

set(_r4_out ${PROJECT_BINARY_DIR}/generated/r4_tables.cpp)
add_custom_command(
  OUTPUT ${_r4_out}
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/r4gen.py --sources ${_r4_list} --out ${_r4_out}
  DEPENDS ${PROJECT_SOURCE_DIR}/tools/r4gen.py ${PROJECT_SOURCE_DIR}/tools/ovlbind.py ${_r4_sources} ${_r4_list}
          ${_r4_manifests}
  COMMENT "Gathering the function tables"
  VERBATIM)
add_library(qor_r4tables STATIC ${_r4_out})
target_include_directories(qor_r4tables PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(qor_r4tables PUBLIC ${_r4_modules})
