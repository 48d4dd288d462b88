# How a folder of src/ becomes a library, and the precompiled headers that the libraries share.

add_library(osprey_common INTERFACE)
target_include_directories(osprey_common INTERFACE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/data)
target_link_libraries(osprey_common INTERFACE fmt::fmt)

set(OSPREY_STANDARD_HEADERS
  <algorithm> <array> <cmath> <cstdint> <filesystem> <functional> <map> <memory> <numeric> <optional> <set> <span>
  <stdexcept> <string> <string_view> <unordered_map> <utility> <variant> <vector> <fmt/printf.h>)

file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/empty.cpp CONTENT "")

function(osprey_precompiled_headers name)
  cmake_parse_arguments(ARG "" "" "HEADERS;LIBRARIES" ${ARGN})
  add_library(${name} OBJECT EXCLUDE_FROM_ALL ${PROJECT_BINARY_DIR}/empty.cpp)
  target_link_libraries(${name} PRIVATE osprey_common ${ARG_LIBRARIES})
  target_precompile_headers(${name} PRIVATE ${OSPREY_STANDARD_HEADERS} ${ARG_HEADERS})
endfunction()

osprey_precompiled_headers(standard_headers)
osprey_precompiled_headers(toolkit_headers LIBRARIES toolkit
  HEADERS <wx/wx.h> <wx/notebook.h> <wx/spinctrl.h> <wx/listctrl.h> <wx/grid.h> <wx/clrpicker.h> <wx/weakref.h>)

# osprey_library(name [USES libraries...] [PRIVATE outside libraries...] [PRECOMPILED target])
function(osprey_library name)
  cmake_parse_arguments(ARG "" "PRECOMPILED" "USES;PRIVATE" ${ARGN})
  if(NOT ARG_PRECOMPILED)
    set(ARG_PRECOMPILED standard_headers)
  endif()
  list(TRANSFORM ARG_USES PREPEND osprey_)
  list(TRANSFORM ARG_USES REPLACE "^osprey_toolkit$" toolkit)

  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${name}/*.cpp)
  add_library(osprey_${name} STATIC ${sources})
  target_link_libraries(osprey_${name} PUBLIC osprey_common ${ARG_USES} PRIVATE ${ARG_PRIVATE})
  target_precompile_headers(osprey_${name} REUSE_FROM ${ARG_PRECOMPILED})
  set_property(GLOBAL APPEND PROPERTY OSPREY_LIBRARIES ${name})
endfunction()
