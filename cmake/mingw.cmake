# Tool chain of the Windows builds: the MinGW-w64 cross compilers of Debian
# (POSIX thread model) for the architecture in COLLECT_MINGW_ARCH, i686 or
# x86_64, set by the preset. Tests of these builds run under Wine (32-bit
# Wine for i686, where the kernel runs 32-bit code).
if(NOT COLLECT_MINGW_ARCH MATCHES "^(i686|x86_64)$")
  message(FATAL_ERROR "COLLECT_MINGW_ARCH must be i686 or x86_64, not \"${COLLECT_MINGW_ARCH}\"")
endif()
set(triple ${COLLECT_MINGW_ARCH}-w64-mingw32)

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${COLLECT_MINGW_ARCH})
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)
set(CMAKE_DLLTOOL ${triple}-dlltool)
set(CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# The compiler checks build test projects with this file too: they need the
# architecture as well.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES COLLECT_MINGW_ARCH)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
