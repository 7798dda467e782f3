option(DRIFTWOOD_PCH "Precompile the heavy library headers of each target" ON)

# Nearly every file includes the JSON library through the content headers; parsing it once per
# target instead of once per file roughly halves a clean build. The libraries share one header
# (the first library to ask builds it): each copy takes about 100 MB of disk.
function(driftwood_precompile target)
  if(NOT DRIFTWOOD_PCH)
    return()
  endif()
  get_property(shared GLOBAL PROPERTY DRIFTWOOD_LIBRARY_PCH)
  if(shared AND NOT ARGN)
    target_precompile_headers(${target} REUSE_FROM ${shared})
    return()
  endif()
  target_precompile_headers(${target} PRIVATE
    <nlohmann/json.hpp> <string> <vector> <memory> <functional> <unordered_map> <algorithm> ${ARGN})
  if(NOT ARGN)
    set_property(GLOBAL PROPERTY DRIFTWOOD_LIBRARY_PCH ${target})
  endif()
endfunction()

# Each module is one static library made of every .cpp in its folders; new files are picked up
# on the next build without editing a list.
function(driftwood_module target)
  cmake_parse_arguments(M "" "" "DIRS;DEPS" ${ARGN})
  set(sources)
  foreach(dir ${M_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${M_DEPS} PRIVATE driftwood_warnings)
  driftwood_precompile(${target})
endfunction()
