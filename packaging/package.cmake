# What `cmake --install` puts under the prefix, and the Debian package that
# `cpack -G DEB` makes of it: the program, its window module where the
# program looks for it, the converters, their manual pages, the bash
# completion, the launcher for the window with its icon, and in the
# documentation directory the README, the door's notes, the units in dist/,
# a changelog and the copyright in Debian's machine-readable format.

install(TARGETS appgen appgen_art_convert appgen_psf_fonts RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET appgen_sdl)
    install(TARGETS appgen_sdl LIBRARY DESTINATION ${APPGEN_MODULE_INSTALL_DIR})
endif()

# Manual pages and the changelog compressed, as Debian keeps them; -n keeps
# the name and time out of the file, so a rebuild makes the same bytes.
find_program(GZIP gzip REQUIRED)
function(appgen_gzip source output)
    add_custom_command(OUTPUT ${output}
        COMMAND ${GZIP} -9 -n -c ${source} > ${output}
        DEPENDS ${source}
        VERBATIM)
endfunction()

set(appgen_manuals)
foreach(page appgen appgen_art_convert appgen_psf_fonts)
    appgen_gzip(${PROJECT_SOURCE_DIR}/docs/${page}.1 ${PROJECT_BINARY_DIR}/${page}.1.gz)
    list(APPEND appgen_manuals ${PROJECT_BINARY_DIR}/${page}.1.gz)
endforeach()
add_custom_target(appgen_manual ALL DEPENDS ${appgen_manuals})
install(FILES ${appgen_manuals} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The bash completion, where bash-completion looks under the prefix (its
# pkg-config completionsdir for /usr; under other prefixes it looks there
# through PATH and XDG_DATA_DIRS).
install(FILES ${CMAKE_CURRENT_LIST_DIR}/appgen.bash RENAME appgen
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

# A launcher for the window, with an icon rendered from the program's art
# (with libpng).
if(TARGET appgen_sdl)
    install(FILES ${CMAKE_CURRENT_LIST_DIR}/appgen.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
endif()
if(TARGET appgen_sdl AND PNG_FOUND)
    set(appgen_icon ${PROJECT_BINARY_DIR}/packaging/appgen.png)
    add_custom_command(OUTPUT ${appgen_icon}
        COMMAND appgen_make_icon ${appgen_icon}
        DEPENDS appgen_make_icon
        VERBATIM)
    add_custom_target(appgen_icon ALL DEPENDS ${appgen_icon})
    install(FILES ${appgen_icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/96x96/apps)
endif()

# The builder of a package names themself; the placeholder's domain is one
# that never receives mail (RFC 2606's .invalid).
set(appgen_placeholder "appgen builder <builder@appgen.invalid>")
set(APPGEN_PACKAGE_MAINTAINER "${appgen_placeholder}" CACHE STRING "Maintainer of the Debian package: name <address>")
# Build trees configured before kept an address on localhost, which Debian refuses.
if(APPGEN_PACKAGE_MAINTAINER STREQUAL "appgen developers <appgen@localhost>")
    set_property(CACHE APPGEN_PACKAGE_MAINTAINER PROPERTY VALUE "${appgen_placeholder}")
endif()
if(APPGEN_PACKAGE_MAINTAINER STREQUAL appgen_placeholder)
    message(STATUS "The Debian package's maintainer is a placeholder: "
                   "-DAPPGEN_PACKAGE_MAINTAINER=\"Name <address>\" names yours")
endif()

# The changelog of a package built from the source tree (lintian takes it
# for a native package: changelog.gz), dated now, or at SOURCE_DATE_EPOCH
# when that is set.
string(TIMESTAMP APPGEN_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${PROJECT_BINARY_DIR}/packaging/changelog @ONLY)
appgen_gzip(${PROJECT_BINARY_DIR}/packaging/changelog ${PROJECT_BINARY_DIR}/packaging/changelog.gz)

# The copyright file carries LICENSE's holder and its terms as the Expat
# licence's text, one space in, an empty line as " .".
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE appgen_licence)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" appgen_holder "${appgen_licence}")
set(APPGEN_COPYRIGHT "${CMAKE_MATCH_1}")
string(FIND "${appgen_licence}" "Permission is hereby granted" appgen_terms_start)
string(SUBSTRING "${appgen_licence}" ${appgen_terms_start} -1 appgen_terms)
string(STRIP "${appgen_terms}" appgen_terms)
string(REPLACE "\n\n" "\n.\n" appgen_terms "${appgen_terms}")
string(REPLACE "\n" "\n " APPGEN_EXPAT_TEXT " ${appgen_terms}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright.in ${PROJECT_BINARY_DIR}/packaging/copyright @ONLY)

add_custom_target(appgen_package_docs ALL DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
install(FILES README.md docs/bbs.md ${PROJECT_BINARY_DIR}/packaging/copyright
              ${PROJECT_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY dist DESTINATION ${CMAKE_INSTALL_DOCDIR})

# cpack -G DEB.
set(CPACK_PACKAGE_NAME appgen)
set(CPACK_PACKAGE_VENDOR "appgen developers")
set(CPACK_PACKAGE_CONTACT "${APPGEN_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "application generator of a BBS group, on an emulated DOS PC")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "appgen lets someone who wants to join a bulletin-board group pick the\n"
    "kind of application from a pop-up menu, fill in a form of input fields\n"
    "drawn over full-screen text art and save the answers to a small text\n"
    "file. It runs the old full-screen DOS program on a small emulated PC,\n"
    "shown in the terminal, in a VGA text window (SDL2), to a BBS caller as\n"
    "a door or a telnet service, or headless from a key script for tests.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

# The library dependencies come from dpkg-shlibdeps (in dpkg-dev), run by
# package_depends.cmake when cpack starts rather than by CPack itself: CPack
# adds ldconfig calls to postinst and postrm for any shared object under
# /usr/lib/*, and the window module is private, loaded by its path, with no
# business in the linker's cache.
set(appgen_elf_files $<TARGET_FILE:appgen> $<TARGET_FILE:appgen_art_convert> $<TARGET_FILE:appgen_psf_fonts>)
if(TARGET appgen_sdl)
    list(APPEND appgen_elf_files $<TARGET_FILE:appgen_sdl>)
endif()
set(APPGEN_PACKAGE_ELF_FILES "${appgen_elf_files}")
# The program loads libpng and libxlsxwriter only when it first writes a
# picture or a spreadsheet, so dpkg-shlibdeps does not see them: the
# packages that hold them are added.
if(PNG_FOUND)
    set_property(GLOBAL APPEND PROPERTY APPGEN_LOADED_LIBRARIES $<TARGET_FILE:PNG::PNG>)
endif()
get_property(APPGEN_PACKAGE_LOADED_LIBRARIES GLOBAL PROPERTY APPGEN_LOADED_LIBRARIES)
configure_file(${CMAKE_CURRENT_LIST_DIR}/package_depends.cmake.in
               ${PROJECT_BINARY_DIR}/packaging/package_depends.cmake.gen @ONLY)
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/packaging/package_depends.cmake
     INPUT ${PROJECT_BINARY_DIR}/packaging/package_depends.cmake.gen)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/packaging/package_depends.cmake)
include(CPack)
