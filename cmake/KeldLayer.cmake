# keld_layer(NAME FOLDER DEPS ... [UNITS U ...]): one static library per source folder, built from
# every .cpp/.h in it (plus .ui files), so that adding a unit needs no CMake change. UNITS
# builds only those units (U.h, U.cpp), for a folder of which a platform builds only a part.
function(keld_layer name folder)
  cmake_parse_arguments(ARG "" "" "DEPS;UNITS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.h
    ${CMAKE_SOURCE_DIR}/${folder}/*.ui)
  if(ARG_UNITS)
    list(JOIN ARG_UNITS "|" unidades)
    list(FILTER sources INCLUDE REGEX "/(${unidades})\\.(h|cpp)$")
  endif()
  set(target keld_${name})
  set(cpp ${sources})
  list(FILTER cpp INCLUDE REGEX "\\.cpp$")
  if(cpp)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/include)
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
    if(NOT WIN32)
      set_target_properties(${target} PROPERTIES AUTOUIC ON)
    endif()
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/include)
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# keld_test(NAME FOLDER LIBS ... [BACKEND [PARTS P...]] [OWN_MAIN] [PLATFORM P] [SERIAL] [THREADS]):
# one GoogleTest executable from every .cpp in a tests/ folder; BACKEND links this build's platform
# backend (keld_backend; PARTS: only those parts), which every program that reaches a native
# factory needs (without BACKEND, only the backend's core part, which holds the host boundary's
# guards); OWN_MAIN gives it the main() that runs a QApplication, and that application's loop as
# the tests' message loop (backend/core/LacoMensagens.h). Its tests run on the Qt platform P
# (default offscreen; docking tests use xcb);
# SERIAL runs each of them alone, for tests that read what the shared X server shows; THREADS
# labels them "threads", which scripts/test --tsan runs under ThreadSanitizer.
function(keld_test name folder)
  cmake_parse_arguments(ARG "BACKEND;OWN_MAIN;SERIAL;THREADS" "PLATFORM" "LIBS;PARTS" ${ARGN})
  if(NOT ARG_PLATFORM)
    set(ARG_PLATFORM offscreen)
  endif()
  set(serial FALSE)
  if(ARG_SERIAL)
    set(serial TRUE)
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.h)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/${folder})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest)
  if(ARG_BACKEND)
    keld_backend(${name} PARTS ${ARG_PARTS})
  else()
    keld_backend(${name} PARTS core)
  endif()
  if(ARG_OWN_MAIN)
    target_sources(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/common/QtTestMain.cpp
                                   ${CMAKE_CURRENT_SOURCE_DIR}/qt/core/LacoMensagensQt.cpp)
    target_link_libraries(${name} PRIVATE Qt6::Widgets)
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  set(labels)
  if(ARG_THREADS)
    set(labels LABELS threads)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=${ARG_PLATFORM} RUN_SERIAL ${serial} ${labels})
endfunction()
