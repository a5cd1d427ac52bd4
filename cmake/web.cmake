# The web page (emcmake cmake; scripts/web.sh): the engine, the creatures, the shared
# display code and the aquarium compiled to WebAssembly under the page's own edge (shell/web), assembled
# into one index.html that works opened straight from disk; and, with BW_TESTS, the
# engine's and creatures' unit tests run under Node.
# The programs that run at build and test time run under Node. Debian's toolchain file
# adds Node flags (--experimental-wasm-threads) that a newer Node refuses.
find_program(BW_NODE NAMES node nodejs REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${BW_NODE})
# One stack size for every program, whatever emscripten's default (5 MB up to 3.1.26,
# 64 kB after): the tests keep scenes of tens of kilobytes on theirs. The setting's name
# changed on the way.
if(EMSCRIPTEN_VERSION VERSION_LESS 3.1.25)
  add_link_options(-sTOTAL_STACK=1048576)
else()
  add_link_options(-sSTACK_SIZE=1048576)
endif()

add_subdirectory(engine)
add_subdirectory(creatures)
add_subdirectory(display)
add_subdirectory(aquarium)
add_subdirectory(shell/common)
add_subdirectory(shell/web)
add_subdirectory(shell/web/page)

if(BW_TESTS)
  # Debian's GoogleTest sources (package googletest), built for WebAssembly like the code
  # under test; the test programs run under Node.
  set(BW_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's source tree")
  if(EXISTS ${BW_GOOGLETEST_SOURCE}/CMakeLists.txt)
    enable_testing()
    add_subdirectory(tests/web)
  else()
    message(STATUS "No GoogleTest sources in ${BW_GOOGLETEST_SOURCE}: the web build's tests are left out")
  endif()
endif()
