# Cross-compiling for 32-bit Windows with Debian's MinGW-w64 (posix thread model, so that
# std::thread and std::mutex work):
#   cmake -S . -B build-win32 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-i686-w64-mingw32.cmake
# scripts/build-windows does this; its programs run under Wine (scripts/wine-run).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(KELD_MINGW i686-w64-mingw32)
set(CMAKE_C_COMPILER ${KELD_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KELD_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${KELD_MINGW}-windres)
set(CMAKE_OBJDUMP ${KELD_MINGW}-objdump)

# Libraries and headers of the target only; programs (objdump, Python) of the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${KELD_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
