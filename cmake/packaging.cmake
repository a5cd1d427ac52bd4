# What `cmake --install` adds for the Linux program beside the program and the hack
# (cmake/posix.cmake): the manual page, the Debian copyright (the licence) and changelog,
# the PAM service of --lock, the idle saver's autostart entry (shipped, not enabled), and
# (when enabled) the desktop entry of the X11 window with its icon and AppStream
# metadata. scripts/package.sh installs into a staging folder and builds the .deb from
# whatever lands there.
include(GNUInstallDirs)

install(FILES ${CMAKE_SOURCE_DIR}/packaging/brinewhistle.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/debian/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Named as Debian names the changelog of a native package; package.sh compresses it.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/debian/changelog
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# --lock checks the user's password through the PAM service "brinewhistle", which must lie
# where PAM reads its services, whatever the prefix.
set(BW_PAM_DIR "/etc/pam.d" CACHE PATH "Where PAM reads its service files")
install(FILES ${CMAKE_SOURCE_DIR}/packaging/pam/brinewhistle DESTINATION ${BW_PAM_DIR})
# The idle saver's XDG autostart entry: not where the desktop starts entries by itself
# (/etc/xdg/autostart), so no one gets it without asking; the README says how to.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/desktop/brinewhistle-idle.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/brinewhistle/autostart)

# The desktop entry starts `brinewhistle --window`. Off by default: the icons need Python
# at build time, and a source install rarely wants a menu entry.
option(BW_INSTALL_DESKTOP_ENTRY "Install a desktop entry and icon for brinewhistle --window" OFF)
if(BW_INSTALL_DESKTOP_ENTRY)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(bw_icon_sizes 48 256)
  set(bw_icon_pngs)
  foreach(size IN LISTS bw_icon_sizes)
    set(png ${CMAKE_BINARY_DIR}/icons/${size}/brinewhistle.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}
      COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/icon_png.py
              ${CMAKE_SOURCE_DIR}/resources/brinewhistle.ico ${size} ${png}
      DEPENDS ${CMAKE_SOURCE_DIR}/resources/brinewhistle.ico ${CMAKE_SOURCE_DIR}/tools/icon_png.py
      COMMENT "Icon ${size}x${size} from the Windows icon")
    list(APPEND bw_icon_pngs ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  add_custom_target(bw_desktop_icons ALL DEPENDS ${bw_icon_pngs})
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/desktop/brinewhistle.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  # Software centres list the program from its AppStream metadata, which names the
  # desktop entry above; the file is named after the component id, as AppStream asks.
  set(bw_appstream_id example.brinewhistle.Brinewhistle)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/desktop/brinewhistle.metainfo.xml.in
                 ${CMAKE_BINARY_DIR}/${bw_appstream_id}.metainfo.xml @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/${bw_appstream_id}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()

# The web page, when a built one is given (scripts/package.sh builds it with scripts/web.sh
# for the .deb): one index.html and its font's licence, to open in a browser or a kiosk.
set(BW_WEB_PAGE_DIR "" CACHE PATH "A web page built by scripts/web.sh, installed under share/brinewhistle/web")
if(BW_WEB_PAGE_DIR)
  foreach(file IN ITEMS index.html LICENSE-GoMono.txt)
    if(NOT EXISTS ${BW_WEB_PAGE_DIR}/${file})
      message(FATAL_ERROR "BW_WEB_PAGE_DIR has no ${file}: run scripts/web.sh ${BW_WEB_PAGE_DIR}")
    endif()
  endforeach()
  install(FILES ${BW_WEB_PAGE_DIR}/index.html ${BW_WEB_PAGE_DIR}/LICENSE-GoMono.txt
          DESTINATION ${CMAKE_INSTALL_DATADIR}/brinewhistle/web)
endif()
