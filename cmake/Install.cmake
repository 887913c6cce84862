# What `cmake --install` puts in place and what `cpack -G DEB` packs: the
# programs, a man page for each, the desktop entry and the icon, the sample
# pictures and fonts, the licence with its notices and the changelog, laid
# out as Debian packages lay them out (compressed man pages and changelog,
# one copyright file).
include(GNUInstallDirs)

# Who answers for the package: its Maintainer field and the changelog's
# sign-off. The default is a placeholder; a distributor gives their own.
set(CAPTION_MAINTAINER "The caption developers <caption@localhost>"
    CACHE STRING "Name and address for the package's Maintainer field and changelog")

find_program(GZIP_PROGRAM gzip REQUIRED)
set(CAPTION_PACKAGING_DIR ${CMAKE_BINARY_DIR}/packaging)
set(CAPTION_PACKAGING_FILES)
# gzip -n leaves out the name and time, so the same source gives the same bytes.
function(caption_gzip source name)
  set(plain ${CAPTION_PACKAGING_DIR}/${name})
  add_custom_command(OUTPUT ${plain}.gz
                     COMMAND ${CMAKE_COMMAND} -E copy ${source} ${plain}
                     COMMAND ${GZIP_PROGRAM} -9nf ${plain}
                     DEPENDS ${source} VERBATIM)
  set(CAPTION_PACKAGING_FILES ${CAPTION_PACKAGING_FILES} ${plain}.gz PARENT_SCOPE)
endfunction()

configure_file(${CMAKE_SOURCE_DIR}/data/changelog.in ${CAPTION_PACKAGING_DIR}/changelog.txt @ONLY)
caption_gzip(${CAPTION_PACKAGING_DIR}/changelog.txt changelog)
caption_gzip(${CMAKE_SOURCE_DIR}/data/caption.1 caption.1)
caption_gzip(${CMAKE_SOURCE_DIR}/src/fontmaker/caption-font.1 caption-font.1)
caption_gzip(${CMAKE_SOURCE_DIR}/data/caption-stamp.1 caption-stamp.1)
add_custom_target(packaging_files ALL DEPENDS ${CAPTION_PACKAGING_FILES})

# The licence, then the notices of the works whose parts ship with it.
file(READ ${CMAKE_SOURCE_DIR}/LICENSE licence_text)
file(READ ${CMAKE_SOURCE_DIR}/NOTICE notice_text)
file(WRITE ${CAPTION_PACKAGING_DIR}/copyright.new "${licence_text}\n${notice_text}")
# Copied only when its text changed, so that its time stays put otherwise.
configure_file(${CAPTION_PACKAGING_DIR}/copyright.new ${CAPTION_PACKAGING_DIR}/copyright COPYONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/NOTICE)

# The version --version reports, from project().
target_compile_definitions(caption_app PRIVATE CAPTION_VERSION="${PROJECT_VERSION}")

install(TARGETS caption RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CAPTION_PACKAGING_DIR}/caption.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/data/caption.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/data/caption.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CAPTION_PACKAGING_DIR}/copyright ${CAPTION_PACKAGING_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

install(TARGETS caption-font RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CAPTION_PACKAGING_DIR}/caption-font.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(TARGETS caption-stamp RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CAPTION_PACKAGING_DIR}/caption-stamp.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The sample picture and fonts, and the ready fonts (made by the build into
# examples/fonts), each by name: whatever else lies in examples/, such as a
# picture saved there while trying the program out, stays out.
set(CAPTION_SAMPLE_FILES lake.pcx big16.fnt mid12.fnt)
list(TRANSFORM CAPTION_SAMPLE_FILES PREPEND ${CMAKE_SOURCE_DIR}/examples/)
install(FILES ${CAPTION_SAMPLE_FILES} DESTINATION ${CMAKE_INSTALL_DATADIR}/caption)
if(CAPTION_READY_FONT_FILES)
  install(FILES ${CAPTION_READY_FONT_FILES} DESTINATION ${CMAKE_INSTALL_DATADIR}/caption/fonts)
endif()

if(BUILD_TESTING)
  add_test(NAME install_tree
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install/install_tree_test.sh ${CMAKE_BINARY_DIR})
endif()

# ---- Debian package ----
set(CPACK_PACKAGE_NAME caption)
set(CPACK_PACKAGE_VENDOR "The caption developers")
set(CPACK_PACKAGE_CONTACT "${CAPTION_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "caption puts one line of text on a 320x200 256-colour picture, in a\n"
       "font and colours of the user's choosing, and saves the picture as PCX or\n"
       "PNG. It opens PCX, PNG, GIF, BMP, JPEG, TIFF and WebP pictures, bringing\n"
       "any other size or more colours to 320x200 and 240 colours. It\n"
       "comes with caption-font, which makes the GEM bitmap fonts it uses from the\n"
       "machine's fonts.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
# The libraries the programs link (Allegro 4, libpng and zlib, and FreeType
# for the font maker) become the package's dependencies; GraphicsMagick,
# which the program opens only when a picture of another kind needs it, is
# named here as the link does not show it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgraphicsmagick-q16-3")
set(CPACK_STRIP_FILES ON)
include(CPack)
