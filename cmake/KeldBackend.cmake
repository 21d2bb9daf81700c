# The platform backend of a build: one per build, chosen at configure time (KELD_BACKEND) and
# chosen for good at link time. The portable layers declare each native factory in a *Peer.h
# header; every backend defines each one once, in parts under src/platform/<backend>/<part>.
# A part is an OBJECT library linked only into final targets (the module, test programs,
# benchmarks, fuzzers), never into a portable layer: object files are linked whole, so the
# factories resolve whatever the link order, and a missing or doubled factory is a link error.

set(KELD_BACKEND qt CACHE STRING "Platform backend of this build (qt or win32)")
set_property(CACHE KELD_BACKEND PROPERTY STRINGS qt win32)
set(KELD_BACKEND_PARTS core gui net)

# keld_backend_part(BACKEND PART FOLDER DEPS ...): the OBJECT library keld_platform_<BACKEND>_<PART>
# from every .cpp/.h in FOLDER (a new file needs no CMake change). DEPS are what its files use and
# what a target linking the part then needs too. A part without sources yet carries only its DEPS.
function(keld_backend_part backend part folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.h)
  set(target keld_platform_${backend}_${part})
  set(cpp ${sources})
  list(FILTER cpp INCLUDE REGEX "\\.cpp$")
  if(cpp)
    add_library(${target} OBJECT ${sources})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/include)
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# keld_backend(TARGET [PARTS part...]): links the parts of this build's backend (default: all of
# them) into a final target.
function(keld_backend target)
  cmake_parse_arguments(ARG "" "" "PARTS" ${ARGN})
  if(NOT ARG_PARTS)
    set(ARG_PARTS ${KELD_BACKEND_PARTS})
  endif()
  foreach(part ${ARG_PARTS})
    if(NOT TARGET keld_platform_${KELD_BACKEND}_${part})
      message(FATAL_ERROR "keld_backend(${target}): the ${KELD_BACKEND} backend has no part ${part}")
    endif()
    target_link_libraries(${target} PRIVATE keld_platform_${KELD_BACKEND}_${part})
  endforeach()
endfunction()
