# Checks the package for host authors (run as a test):
#   cmake -DZIP=... -DOBJDUMP=... -DDESTINO=DIR -P cmake/VerificarPacoteWindows.cmake
# It holds exactly the DLL, keld-host.exe, the boundary's headers and LEIA-ME.txt, and the DLL in
# it is still a module DLL as a host sees it.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${DESTINO})
file(ARCHIVE_EXTRACT INPUT ${ZIP} DESTINATION ${DESTINO})
file(GLOB_RECURSE achados RELATIVE ${DESTINO} ${DESTINO}/*)
list(SORT achados)
set(esperados MarwenGlade-win32/LEIA-ME.txt MarwenGlade-win32/MarwenGlade.dll
    MarwenGlade-win32/include/keld/KELDInterface.h MarwenGlade-win32/include/keld/KELDModulo.h
    MarwenGlade-win32/include/keld/KELDRef.h MarwenGlade-win32/keld-host.exe)
if(NOT achados STREQUAL esperados)
  message(FATAL_ERROR "${ZIP} holds '${achados}'; want '${esperados}'")
endif()
set(DLL ${DESTINO}/MarwenGlade-win32/MarwenGlade.dll)
include(${CMAKE_CURRENT_LIST_DIR}/VerificarDllModulo.cmake)
