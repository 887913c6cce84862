# What `cmake --install` puts in place and what `cpack -G DEB` packs: the
# programs, a man page for each, the desktop entry and the icon, the sample
# pictures and fonts, the licence and its notices.
include(GNUInstallDirs)

# The version --version reports, from project().
target_compile_definitions(caption_app PRIVATE CAPTION_VERSION="${PROJECT_VERSION}")

install(TARGETS caption RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/data/caption.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/data/caption.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/data/caption.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/NOTICE
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The font maker, where the machine has what it needs to be built.
if(TARGET caption-font)
  install(TARGETS caption-font RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${CMAKE_SOURCE_DIR}/src/fontmaker/caption-font.1
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# Sample pictures and the ready fonts (made by the build into examples/fonts).
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DATADIR}/caption
        FILES_MATCHING PATTERN "*.pcx" PATTERN "*.PCX" PATTERN "*.fnt" PATTERN "*.FNT")

if(BUILD_TESTING)
  add_test(NAME install_tree
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install/install_tree_test.sh ${CMAKE_BINARY_DIR})
endif()

# ---- Debian package ----
set(CPACK_PACKAGE_NAME caption)
set(CPACK_PACKAGE_VENDOR "The caption developers")
set(CPACK_PACKAGE_CONTACT "The caption developers <caption@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "caption puts one line of text on a 320x200 256-colour PCX picture, in a font\n"
       "and colours of the user's choosing, and saves the picture again. It comes with\n"
       "caption-font, which makes the GEM bitmap fonts it uses from the machine's fonts.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
# The libraries the programs link (Allegro 4, and FreeType, libpng and zlib
# for the font maker) become the package's dependencies.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
