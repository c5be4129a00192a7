# Installing the demo:
#
#   cmake --install build --prefix /usr/local        -> /usr/local/bin/kimallusmylly and the rest below
#
# The Debian package (debian/, scripts/package.sh) installs through this same
# rule.
# What a user gets: the program, its manual page, a desktop menu entry with
# its icon (run in a terminal, where the report line is seen), the AppStream
# metainfo that software centres list it by, and the licence and changelog.
# The tools, tests and benchmarks are for working on it. The sources of the
# installed files are in packaging/, but for the licence and the changelog,
# which are Debian's own files in debian/; the icon is the 256x256 square at
# (144, 22) of docs/screenshot.png's frame, drawn by the target icons
# (tools/CMakeLists.txt).
include(GNUInstallDirs)
install(TARGETS kimallusmylly RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Manual pages and the changelog are installed compressed, the way Debian
# wants them: gzip at its best, with no name or time stamp inside.
find_program(GZIP_EXECUTABLE gzip REQUIRED)
set(packagingDir ${PROJECT_SOURCE_DIR}/packaging)
set(debianDir ${PROJECT_SOURCE_DIR}/debian)
set(gzipped)
foreach(pair "${packagingDir}/kimallusmylly.1|kimallusmylly.1.gz" "${debianDir}/changelog|changelog.gz")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 from)
  list(GET pair 1 to)
  add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${to}
    COMMAND ${GZIP_EXECUTABLE} -9nc ${from} > ${CMAKE_CURRENT_BINARY_DIR}/${to}
    DEPENDS ${from}
    VERBATIM)
  list(APPEND gzipped ${CMAKE_CURRENT_BINARY_DIR}/${to})
endforeach()
add_custom_target(packaging_files ALL DEPENDS ${gzipped})

install(FILES ${CMAKE_CURRENT_BINARY_DIR}/kimallusmylly.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The desktop entry and the metainfo are named by the AppStream component ID,
# reverse-DNS as AppStream wants it (on the example.org of the Maintainer
# address); the metainfo names the entry as its launchable.
set(appId org.example.kimallusmylly)
install(FILES ${packagingDir}/${appId}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${packagingDir}/${appId}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${packagingDir}/kimallusmylly.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)
# The version is Debian-native (no Debian revision), so its changelog is
# changelog.gz, not changelog.Debian.gz.
install(FILES ${debianDir}/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kimallusmylly)
