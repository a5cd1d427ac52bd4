# The Linux program: the terminal front end, PNG pictures and the X11 window and hack
# over the shared shell library.
find_package(PkgConfig REQUIRED)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
# terminfo (libtinfo) tells what the terminal in $TERM can do: cursor moves, colours.
pkg_check_modules(TINFO REQUIRED IMPORTED_TARGET tinfo)
find_package(PNG REQUIRED)
find_package(X11 REQUIRED)
if(NOT TARGET X11::Xext)
  message(FATAL_ERROR "the X11 MIT-SHM extension library (libXext) is missing")
endif()

# Third-party headers are system includes, so our warnings-as-errors do not reach them.
foreach(dependency PkgConfig::FREETYPE PkgConfig::FONTCONFIG)
  get_target_property(dirs ${dependency} INTERFACE_INCLUDE_DIRECTORIES)
  set_target_properties(${dependency} PROPERTIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${dirs}")
endforeach()
target_link_libraries(bw_display PUBLIC PkgConfig::FREETYPE PkgConfig::FONTCONFIG)

# Everything but main in a library, so the tests link the same code the program runs.
file(GLOB BW_POSIX_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/shell/posix/*.cpp ${CMAKE_SOURCE_DIR}/shell/x11/*.cpp)
list(REMOVE_ITEM BW_POSIX_SOURCES ${CMAKE_SOURCE_DIR}/shell/posix/main.cpp)
add_library(bw_posix STATIC ${BW_POSIX_SOURCES})
target_compile_options(bw_posix PRIVATE ${BW_WARNINGS})
target_link_libraries(bw_posix PUBLIC bw_shell PNG::PNG X11::X11 X11::Xext)
# Only the library: its pkg-config flags would narrow the system headers for every file.
target_link_libraries(bw_posix PRIVATE ${TINFO_LINK_LIBRARIES})
add_executable(brinewhistle ${CMAKE_SOURCE_DIR}/shell/posix/main.cpp)
target_compile_options(brinewhistle PRIVATE ${BW_WARNINGS})
target_link_libraries(brinewhistle PRIVATE bw_posix bw_version)

# One program serves as the terminal saver, the picture maker, the X11 window and the
# XScreenSaver hack; XScreenSaver looks for its hacks and their settings in fixed places.
include(GNUInstallDirs)
install(TARGETS brinewhistle RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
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
