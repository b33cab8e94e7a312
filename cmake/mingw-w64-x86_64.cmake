# Cross build for 64-bit Windows with mingw-w64, run under Wine. The posix-threads compiler is
# the one whose C++ runtime has std::thread and std::mutex, which GoogleTest needs.
# PINVORA_WINDOWS_PREFIX names the folder of the Windows libraries (Qt, SQLiteCpp, …) that
# scripts/windows-deps makes; without it only the Qt-free platform layer can be built.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLET})
if(PINVORA_WINDOWS_PREFIX)
  list(PREPEND CMAKE_FIND_ROOT_PATH ${PINVORA_WINDOWS_PREFIX})
  # Qt's build tools (moc, rcc, uic) run on this machine: Debian's, of the same version.
  set(QT_HOST_PATH /usr)
  set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)
endif()
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PINVORA_WINDOWS_PREFIX)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static runtime: the executables run under Wine without the compiler's DLLs beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64 CACHE FILEPATH "Runs the Windows executables")
