# The Wayland front end (shell/wayland): libwayland-client with protocol glue that
# wayland-scanner makes at build time, xkbcommon for the keys and libdecor for a window's
# frame where the compositor draws none. Included from posix.cmake; the library itself
# is made in shell/wayland/CMakeLists.txt.
option(BW_WAYLAND "Build the native Wayland front end (--window, --fullscreen, --wallpaper)" ON)
set(BW_WLR_PROTOCOLS_DIR "" CACHE PATH
    "Folder holding wlr-layer-shell-unstable-v1.xml (wlr-protocols' unstable/); searched for when empty")

set(BW_HAVE_WAYLAND OFF)
set(BW_HAVE_LAYER_SHELL OFF)
set(BW_HAVE_CURSOR_SHAPE OFF)
set(BW_HAVE_IDLE_NOTIFY OFF)
set(BW_HAVE_SESSION_LOCK OFF)
if(NOT BW_WAYLAND)
  return()
endif()

find_package(PkgConfig REQUIRED)
pkg_check_modules(WAYLAND_CLIENT IMPORTED_TARGET wayland-client)
pkg_check_modules(WAYLAND_PROTOCOLS wayland-protocols)
pkg_check_modules(XKBCOMMON IMPORTED_TARGET xkbcommon)
pkg_check_modules(LIBDECOR IMPORTED_TARGET libdecor-0)
pkg_get_variable(BW_WAYLAND_SCANNER_HINT wayland-scanner wayland_scanner)
find_program(BW_WAYLAND_SCANNER NAMES wayland-scanner HINTS ${BW_WAYLAND_SCANNER_HINT})
set(missing "")
if(NOT WAYLAND_CLIENT_FOUND)
  list(APPEND missing "libwayland-client (libwayland-dev)")
endif()
if(NOT BW_WAYLAND_SCANNER)
  list(APPEND missing "wayland-scanner (libwayland-dev)")
endif()
if(NOT WAYLAND_PROTOCOLS_FOUND)
  list(APPEND missing "wayland-protocols")
endif()
if(NOT XKBCOMMON_FOUND)
  list(APPEND missing "xkbcommon (libxkbcommon-dev)")
endif()
if(NOT LIBDECOR_FOUND)
  list(APPEND missing "libdecor-0 (libdecor-0-dev)")
endif()
if(missing)
  list(JOIN missing ", " missing)
  message(FATAL_ERROR "BW_WAYLAND is ON but these are missing: ${missing}. Install them "
                      "(scripts/install-deps.sh run) or configure with -DBW_WAYLAND=OFF.")
endif()
pkg_get_variable(BW_WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)

# The layer-shell XML is not in wayland-protocols. Arch and others ship it as
# wlr-protocols; Debian only inside the Rust crate's sources; scripts/install-deps.sh
# unpacks it into /usr/local/share/wlr-protocols.
set(bw_layer_xml "")
if(BW_WLR_PROTOCOLS_DIR)
  set(bw_layer_candidates "${BW_WLR_PROTOCOLS_DIR}/wlr-layer-shell-unstable-v1.xml"
                          "${BW_WLR_PROTOCOLS_DIR}/unstable/wlr-layer-shell-unstable-v1.xml")
else()
  pkg_get_variable(bw_wlr_pkgdatadir wlr-protocols pkgdatadir)
  file(GLOB bw_cargo_dirs LIST_DIRECTORIES true /usr/share/cargo/registry/wayland-protocols-*/wlr-protocols)
  list(SORT bw_cargo_dirs COMPARE NATURAL ORDER DESCENDING)
  set(bw_layer_candidates "")
  foreach(dir ${bw_wlr_pkgdatadir} /usr/share/wlr-protocols /usr/local/share/wlr-protocols ${bw_cargo_dirs})
    list(APPEND bw_layer_candidates "${dir}/unstable/wlr-layer-shell-unstable-v1.xml")
  endforeach()
endif()
foreach(candidate ${bw_layer_candidates})
  if(EXISTS "${candidate}")
    set(bw_layer_xml "${candidate}")
    break()
  endif()
endforeach()

enable_language(C)
set(bw_glue_dir ${CMAKE_BINARY_DIR}/generated/wayland)
file(MAKE_DIRECTORY ${bw_glue_dir})
set(bw_glue_sources "")
# Client header and glue code for one protocol; rename_namespace: the header names a
# parameter "namespace", which C++ cannot read, so it is renamed in the copy we include.
function(bw_wayland_protocol xml base)
  set(header ${bw_glue_dir}/${base}-client-protocol.h)
  set(code ${bw_glue_dir}/${base}-protocol.c)
  if(ARGN STREQUAL "rename_namespace")
    add_custom_command(OUTPUT ${header}
      COMMAND ${BW_WAYLAND_SCANNER} client-header ${xml} ${header}.in
      COMMAND ${CMAKE_COMMAND} -DIN=${header}.in -DOUT=${header} -P ${CMAKE_SOURCE_DIR}/cmake/wayland_rename.cmake
      DEPENDS ${xml} ${CMAKE_SOURCE_DIR}/cmake/wayland_rename.cmake VERBATIM)
  else()
    add_custom_command(OUTPUT ${header} COMMAND ${BW_WAYLAND_SCANNER} client-header ${xml} ${header}
      DEPENDS ${xml} VERBATIM)
  endif()
  add_custom_command(OUTPUT ${code} COMMAND ${BW_WAYLAND_SCANNER} private-code ${xml} ${code} DEPENDS ${xml} VERBATIM)
  set(bw_glue_sources ${bw_glue_sources} ${header} ${code} PARENT_SCOPE)
endfunction()

set(bw_wp ${BW_WAYLAND_PROTOCOLS_DIR})
bw_wayland_protocol(${bw_wp}/stable/xdg-shell/xdg-shell.xml xdg-shell)
bw_wayland_protocol(${bw_wp}/stable/viewporter/viewporter.xml viewporter)
bw_wayland_protocol(${bw_wp}/staging/fractional-scale/fractional-scale-v1.xml fractional-scale-v1)
bw_wayland_protocol(${bw_wp}/unstable/xdg-decoration/xdg-decoration-unstable-v1.xml xdg-decoration-unstable-v1)
bw_wayland_protocol(${bw_wp}/unstable/xdg-output/xdg-output-unstable-v1.xml xdg-output-unstable-v1)
# Cursor shapes (wayland-protocols 1.32 on): the window's arrow named, not drawn by us.
# Its glue refers to the tablet tool's interface, so that protocol's glue comes along.
set(bw_cursor_shape_xml ${bw_wp}/staging/cursor-shape/cursor-shape-v1.xml)
set(bw_tablet_xml ${bw_wp}/unstable/tablet/tablet-unstable-v2.xml)
if(NOT EXISTS ${bw_tablet_xml})
  set(bw_tablet_xml ${bw_wp}/stable/tablet/tablet-v2.xml)
endif()
if(EXISTS ${bw_cursor_shape_xml} AND EXISTS ${bw_tablet_xml})
  bw_wayland_protocol(${bw_cursor_shape_xml} cursor-shape-v1)
  bw_wayland_protocol(${bw_tablet_xml} tablet-v2)
  set(BW_HAVE_CURSOR_SHAPE ON)
  message(STATUS "Wayland cursor shapes: ${bw_cursor_shape_xml}")
else()
  message(STATUS "Wayland cursor shapes: not in wayland-protocols ${WAYLAND_PROTOCOLS_VERSION} (1.32 on); "
                 "--window leaves the pointer's picture to the compositor")
endif()
# A staging protocol that older wayland-protocols lack: its glue and BW_HAVE_<flag> where
# the XML is, else one line on what goes without it.
function(bw_staging_protocol name flag since without)
  set(xml ${bw_wp}/staging/${name}/${name}-v1.xml)
  if(EXISTS ${xml})
    bw_wayland_protocol(${xml} ${name}-v1)
    set(bw_glue_sources ${bw_glue_sources} PARENT_SCOPE)
    set(BW_HAVE_${flag} ON PARENT_SCOPE)
  else()
    message(STATUS "Wayland ${name}: not in wayland-protocols ${WAYLAND_PROTOCOLS_VERSION} (${since} on); ${without}")
  endif()
endfunction()
# The idle saver's notice and the session lock.
bw_staging_protocol(ext-idle-notify IDLE_NOTIFY 1.27 "--idle waits on GNOME's idle monitor only")
bw_staging_protocol(ext-session-lock SESSION_LOCK 1.25 "--lock refuses")
if(bw_layer_xml)
  bw_wayland_protocol(${bw_layer_xml} wlr-layer-shell-unstable-v1 rename_namespace)
  set(BW_HAVE_LAYER_SHELL ON)
  message(STATUS "Wayland layer-shell: ${bw_layer_xml}")
else()
  message(STATUS "Wayland layer-shell: not found; --fullscreen uses xdg toplevels only and --wallpaper "
                 "is refused on Wayland (set BW_WLR_PROTOCOLS_DIR to the folder of "
                 "wlr-layer-shell-unstable-v1.xml)")
endif()

# The glue is C; our warnings are for our code only.
add_library(bw_wayland_protocols STATIC ${bw_glue_sources})
target_include_directories(bw_wayland_protocols SYSTEM PUBLIC ${bw_glue_dir})
target_link_libraries(bw_wayland_protocols PUBLIC PkgConfig::WAYLAND_CLIENT)

foreach(dependency PkgConfig::WAYLAND_CLIENT PkgConfig::XKBCOMMON PkgConfig::LIBDECOR)
  get_target_property(dirs ${dependency} INTERFACE_INCLUDE_DIRECTORIES)
  if(dirs)
    set_target_properties(${dependency} PROPERTIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${dirs}")
  endif()
endforeach()

set(BW_HAVE_WAYLAND ON)
