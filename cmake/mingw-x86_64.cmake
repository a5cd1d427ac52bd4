# Cross build of the Windows screen saver with the mingw-w64 posix-thread compilers
# (the posix flavour ships std::thread and friends, which the win32 flavour lacks).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(BW_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER   ${BW_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${BW_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER  ${BW_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${BW_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
