# Installation under the GNU directories, and the Debian package (`cpack -G DEB` in the build
# folder): the two programs of the disc, the four command-line tools with a manual page each
# (made from their --help text), and the READMEs as documentation.

include(GNUInstallDirs)

install(TARGETS extractor yesaria unpack mkdisc mkcatalogue rtfview
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The manual pages, compressed as Debian keeps them.
set(man_dir ${CMAKE_BINARY_DIR}/man)
set(man_pages "")
foreach(entry
        "unpack|list, test and extract ZIP archives, the disc's archive among them"
        "mkdisc|build a disc folder: the launcher with its archive, the data folder, the splash"
        "mkcatalogue|build the catalogue database from a CSV file, or dump a database as CSV"
        "rtfview|show what the viewer makes of an RTF document, as text or as a picture")
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 tool)
  list(GET entry 1 summary)
  set(page ${man_dir}/${tool}.1)
  add_custom_command(
    OUTPUT ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${man_dir}
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
            ${CMAKE_SOURCE_DIR}/cmake/man_page.sh $<TARGET_FILE:${tool}> ${tool} "${summary}"
            ${PROJECT_VERSION} ${page}
    COMMAND gzip -9nf ${page}
    DEPENDS ${tool} ${CMAKE_SOURCE_DIR}/cmake/man_page.sh
    COMMENT "Writing the manual page of ${tool}"
    VERBATIM)
  list(APPEND man_pages ${page}.gz)
endforeach()
add_custom_target(man_pages ALL DEPENDS ${man_pages})
install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The READMEs: the project's, with the screenshots it shows, and each program's.
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY docs DESTINATION ${CMAKE_INSTALL_DOCDIR})
foreach(entry "extractor|launcher" "yesaria|viewer" "unpack|tools/unpack" "mkdisc|tools/mkdisc"
              "mkcatalogue|tools/mkcatalogue" "rtfview|tools/rtfview")
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 program)
  list(GET entry 1 folder)
  install(FILES ${folder}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR}/${program})
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME yesaria)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Yesaria developers <yesaria@invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "plaster-cast catalogue disc: launcher, viewer and tools")
set(CPACK_PACKAGE_DESCRIPTION "The launcher that installs and starts the catalogue viewer from \
a disc, the viewer, and the tools that build a disc: unpack, mkdisc, mkcatalogue and rtfview.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The fonts the viewer's layouts and documents are drawn with.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation, fonts-crosextra-carlito, fonts-wqy-microhei")
# The shared libraries the programs link to become the package's dependencies.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
