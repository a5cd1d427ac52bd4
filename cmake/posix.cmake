# The Linux program: the terminal front end, pictures, and the window-system front ends
# that this machine has the development files for, over the shared shell library.

# Each window system is optional, so a build without its development files still makes
# the terminal and picture program; asked for and missing, it says so.
option(BW_X11 "Build the X11 window, full-screen saver and XScreenSaver hack" ON)

if(BW_X11)
  find_package(X11)
  if(NOT X11_FOUND OR NOT TARGET X11::Xext OR NOT TARGET X11::Xss)
    message(FATAL_ERROR "BW_X11 is ON but the X11 development files (libx11-dev, libxext-dev for MIT-SHM, "
                        "libxss-dev for MIT-SCREEN-SAVER) are missing: install them, or configure with -DBW_X11=OFF")
  endif()
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
endif()

include(${CMAKE_SOURCE_DIR}/cmake/wayland.cmake)

set(bw_have_x11 false)
if(BW_X11)
  set(bw_have_x11 true)
endif()
set(bw_have_wayland false)
if(BW_HAVE_WAYLAND)
  set(bw_have_wayland true)
endif()
set(bw_have_layer_shell false)
if(BW_HAVE_LAYER_SHELL)
  set(bw_have_layer_shell true)
endif()
configure_file(${CMAKE_SOURCE_DIR}/cmake/bw_frontends.h.in ${CMAKE_BINARY_DIR}/generated/bw_frontends.h @ONLY)

# Everything but main in libraries, so the tests link the same code the program runs.
add_subdirectory(${CMAKE_SOURCE_DIR}/shell/posix)
# The idle saver and the session lock, for the window systems' full-screen saver.
if(BW_X11 OR BW_HAVE_WAYLAND)
  add_subdirectory(${CMAKE_SOURCE_DIR}/shell/idle)
  add_subdirectory(${CMAKE_SOURCE_DIR}/shell/lock)
endif()
add_subdirectory(${CMAKE_SOURCE_DIR}/shell/terminal)
add_subdirectory(${CMAKE_SOURCE_DIR}/shell/pictures)
set(bw_front_ends terminal pictures)
if(BW_X11)
  add_subdirectory(${CMAKE_SOURCE_DIR}/shell/x11)
  list(APPEND bw_front_ends x11)
endif()
if(BW_HAVE_WAYLAND)
  add_subdirectory(${CMAKE_SOURCE_DIR}/shell/wayland)
  if(BW_HAVE_LAYER_SHELL)
    list(APPEND bw_front_ends "wayland (with layer-shell)")
  else()
    list(APPEND bw_front_ends "wayland (without layer-shell)")
  endif()
endif()
list(JOIN bw_front_ends ", " bw_front_end_list)
message(STATUS "brinewhistle front ends: ${bw_front_end_list}")

# The composition root: the command line, and which front end runs with what.
add_subdirectory(${CMAKE_SOURCE_DIR}/shell/main)

# One program serves as the terminal saver, the picture maker, the X11 window and the
# XScreenSaver hack; XScreenSaver looks for its hacks and their settings in fixed places.
include(GNUInstallDirs)
install(TARGETS brinewhistle RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(BW_X11)
  # The hack is a relative link to the program, not a second copy. Worked out at install
  # time, since `cmake --install --prefix` may change the prefix after configuring.
  install(CODE "set(bw_libexecdir \"${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver\")
                set(bw_bindir \"${CMAKE_INSTALL_BINDIR}\")")
  install(CODE [[
    cmake_path(ABSOLUTE_PATH bw_libexecdir BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}")
    cmake_path(ABSOLUTE_PATH bw_bindir BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}")
    file(RELATIVE_PATH bw_target "${bw_libexecdir}" "${bw_bindir}/brinewhistle")
    set(bw_hack "$ENV{DESTDIR}${bw_libexecdir}/brinewhistle")
    message(STATUS "Installing: ${bw_hack} -> ${bw_target}")
    file(MAKE_DIRECTORY "$ENV{DESTDIR}${bw_libexecdir}")
    file(REMOVE "${bw_hack}")
    file(CREATE_LINK "${bw_target}" "${bw_hack}" SYMBOLIC)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${bw_hack}")
  ]])
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/xscreensaver/brinewhistle.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/xscreensaver/config)
endif()
