# The Linux program: the terminal front end over the shared shell library.
file(GLOB BW_POSIX_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/shell/posix/*.cpp)
add_executable(brinewhistle ${BW_POSIX_SOURCES})
target_compile_options(brinewhistle PRIVATE ${BW_WARNINGS})
target_link_libraries(brinewhistle PRIVATE bw_shell)
