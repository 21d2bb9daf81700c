# The 32-bit Windows build (cmake/toolchain-i686-w64-mingw32.cmake; scripts/build-windows).
# Debian has no Qt, libcurl or X11 for MinGW, so only what builds without them is here: the
# layers that the port has reached. Its tests run under Wine (scripts/wine-run),
# all in one prefix, build-win32/wine.

# Windows has one backend: Win32 (its parts come with the port).
set(KELD_BACKEND win32 CACHE STRING "Platform backend of this build (qt or win32)" FORCE)
option(KELD_WIN32_MODULE "Build MarwenGlade.dll and its tests" ON)
set(KELD_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources (Debian's googletest package)")

add_compile_options(-Wall -Wextra -Wno-unused-parameter)
# The C++ runtime, libgcc and winpthread go inside every binary: the DLL and the test programs
# import only system DLLs.
add_link_options(-static -static-libgcc -static-libstdc++)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
find_package(Threads REQUIRED)

keld_layer(core src/platform/core DEPS Threads::Threads)
keld_layer(db src/platform/db DEPS keld_core)
keld_layer(net src/platform/net DEPS keld_core)
keld_layer(gui src/platform/gui DEPS keld_db)
keld_layer(module src/module DEPS keld_core)
keld_layer(pictures src/pictures DEPS keld_gui keld_net)
keld_layer(data src/data DEPS keld_db)
# The view's stored description, read by the portable tests of the layout.
keld_descricao_visao()

# The Win32 backend's parts that exist so far.
keld_backend_part(win32 core src/platform/win32/core DEPS keld_core)
keld_backend_part(win32 net src/platform/win32/net DEPS keld_net urlmon ole32 uuid)
keld_backend_part(win32 gui src/platform/win32/gui DEPS keld_gui gdi32 user32 comctl32 comdlg32 ole32 windowscodecs uuid)

# keld_modulo_windows(TARGET): the form of a module DLL as a host loads it: the export list of
# src/library/MarwenGlade.def (EntryPointKELDModulo, undecorated, at ordinal 1) and no "lib"
# prefix.
function(keld_modulo_windows target)
  target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/src/library/MarwenGlade.def)
  set_target_properties(${target} PROPERTIES PREFIX "")
endfunction()

# The module's own layers and the DLL, as on Linux (CMakeLists.txt, src/library/CMakeLists.txt).
if(KELD_WIN32_MODULE)
  keld_layer(sheetfw src/sheetfw DEPS keld_data keld_gui keld_module)
  keld_layer(controls src/controls DEPS keld_pictures)
  keld_layer(sheet src/sheet DEPS keld_controls keld_sheetfw)
  target_link_libraries(keld_sheet PRIVATE keld_descricao)
  keld_embed(TARGET keld_sheet NAME fundos PREFIX fundos/ FILES
    src/sheet/fundos/pagina1.tif src/sheet/fundos/pagina2.tif src/sheet/fundos/pagina3.tif
    src/sheet/fundos/pagina1@2x.tif src/sheet/fundos/pagina2@2x.tif src/sheet/fundos/pagina3@2x.tif)
  add_library(keld_library STATIC ${CMAKE_SOURCE_DIR}/src/library/KELDBiblioteca.cpp
              ${CMAKE_SOURCE_DIR}/src/library/KELDBiblioteca.h)
  target_link_libraries(keld_library PUBLIC keld_sheet keld_module)
  add_library(MarwenGlade SHARED ${CMAKE_SOURCE_DIR}/src/library/MarwenGlade.cpp)
  target_link_libraries(MarwenGlade PRIVATE keld_library)
  keld_backend(MarwenGlade)
  keld_modulo_windows(MarwenGlade)
endif()

# keld-host.exe, the reference host on Windows, and the library the host's tests share.
add_subdirectory(${CMAKE_SOURCE_DIR}/host ${CMAKE_BINARY_DIR}/host)

# The benchmarks (bench/win32), run by hand: `bench/run --windows`.
if(KELD_BENCH)
  add_subdirectory(${CMAKE_SOURCE_DIR}/bench/win32 ${CMAKE_BINARY_DIR}/bench)
endif()

# GoogleTest and GoogleMock compiled for the target, from source.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${KELD_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

enable_testing()
include(GoogleTest)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/scripts/wine-run ${CMAKE_BINARY_DIR}/wine)

# keld_test_windows(NAME FOLDER FILES ... LIBS ...): a GoogleTest program from the named files of
# a tests/ folder, its tests listed when ctest starts (so building needs no Wine), named "win32."
# and the Linux name.
function(keld_test_windows name folder)
  cmake_parse_arguments(ARG "" "" "FILES;LIBS" ${ARGN})
  list(TRANSFORM ARG_FILES PREPEND ${CMAKE_SOURCE_DIR}/tests/${folder}/)
  add_executable(${name} ${ARG_FILES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/tests/${folder})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main)
  keld_backend(${name} PARTS core)  # the host boundary's guards
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 TEST_PREFIX "win32.")
endfunction()

add_subdirectory(${CMAKE_SOURCE_DIR}/tests/win32 ${CMAKE_BINARY_DIR}/tests/win32)

# The package for host authors, build-win32/MarwenGlade-win32.zip: the DLL and keld-host.exe
# without their debugging sections, the boundary's headers and docs/windows-host.txt as LEIA-ME.txt.
if(KELD_WIN32_MODULE)
  set(pacote ${CMAKE_BINARY_DIR}/pacote/MarwenGlade-win32)
  set(zip ${CMAKE_BINARY_DIR}/MarwenGlade-win32.zip)
  file(GLOB cabecalhos ${CMAKE_SOURCE_DIR}/include/keld/*.h)
  add_custom_command(OUTPUT ${zip}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/pacote ${zip}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${pacote}/include/keld
    COMMAND ${CMAKE_STRIP} -o ${pacote}/MarwenGlade.dll $<TARGET_FILE:MarwenGlade>
    COMMAND ${CMAKE_STRIP} -o ${pacote}/keld-host.exe $<TARGET_FILE:keld-host>
    COMMAND ${CMAKE_COMMAND} -E copy ${cabecalhos} ${pacote}/include/keld
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/docs/windows-host.txt ${pacote}/LEIA-ME.txt
    COMMAND ${CMAKE_COMMAND} -E chdir ${CMAKE_BINARY_DIR}/pacote
            ${CMAKE_COMMAND} -E tar cf ${zip} --format=zip MarwenGlade-win32
    DEPENDS MarwenGlade keld-host ${cabecalhos} ${CMAKE_SOURCE_DIR}/docs/windows-host.txt
    COMMENT "Packing ${zip}" VERBATIM)
  add_custom_target(pacote_windows ALL DEPENDS ${zip})
endif()
