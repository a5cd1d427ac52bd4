# The Windows screen saver, brinewhistle.scr: a GUI program from shell/windows and the
# resource script, linked statically so it needs no DLL beyond the system's own.
enable_language(RC)

file(GLOB bw_windows_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/shell/windows/*.cpp)
add_executable(brinewhistle WIN32 ${bw_windows_sources} ${CMAKE_SOURCE_DIR}/resources/brinewhistle.rc)
set_target_properties(brinewhistle PROPERTIES OUTPUT_NAME brinewhistle SUFFIX .scr)
target_include_directories(brinewhistle PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(brinewhistle PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${BW_WARNINGS}>)
# bw_version's folder is also where the resource script finds bw_version.h.
target_link_libraries(brinewhistle PRIVATE bw_version bw_windows_rules bw_shell_common bw_aquarium bw_creatures bw_display_gdi bw_display bw_engine
                      comctl32 gdi32 user32 advapi32 bcrypt)
target_link_options(brinewhistle PRIVATE -static)
# The resource script pulls in every other file of resources/ by name (icon, cursors,
# manifest, dialogs, ids): a change to any of them rebuilds the resources.
file(GLOB bw_resource_inputs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/*)
list(REMOVE_ITEM bw_resource_inputs ${CMAKE_SOURCE_DIR}/resources/brinewhistle.rc)
set_property(SOURCE ${CMAKE_SOURCE_DIR}/resources/brinewhistle.rc APPEND PROPERTY OBJECT_DEPENDS ${bw_resource_inputs})

# A stand-in for the settings page's preview frame, for the end-to-end tests under Wine.
option(BW_E2E_HOST "Build the preview host window of the end-to-end tests" ON)
if(BW_E2E_HOST)
  add_executable(preview_host WIN32 ${CMAKE_SOURCE_DIR}/tests/e2e/preview_host.cpp)
  target_compile_options(preview_host PRIVATE ${BW_WARNINGS})
  target_link_options(preview_host PRIVATE -static)
  # Compares the GDI backend's fast paths with a plain redraw, pixel for pixel.
  add_executable(gdi_cells_check ${CMAKE_SOURCE_DIR}/tests/e2e/gdi_cells_check.cpp)
  target_compile_options(gdi_cells_check PRIVATE ${BW_WARNINGS})
  target_link_libraries(gdi_cells_check PRIVATE bw_display_gdi bw_display bw_engine gdi32 user32)
  target_link_options(gdi_cells_check PRIVATE -static)
endif()
