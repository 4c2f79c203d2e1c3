# `cmake --install` into a prefix (GNUInstallDirs) and the Debian package made from it by CPack:
#   bin/orvane, bin/orvane-installer, bin/orvane-disc-import, bin/duskvane-effects
#   libexec/orvane/          the installer's resources: orvane_install.py, the wordmark and the kit, whose programs,
#                            headers and icons are links to the installed ones
#   include/orvane-runtime/  the game runtime's headers that translated code is compiled against
#   share/applications, share/icons/hicolor, share/metainfo, share/mime: the installer's desktop entry, both icons,
#                            the AppStream metadata and the ZSO image type
include(GNUInstallDirs)

set(ORVANE_INSTALL_RESOURCES "${CMAKE_INSTALL_LIBEXECDIR}/orvane")
set(kit "${ORVANE_INSTALL_RESOURCES}/kit")

install(TARGETS orvane-disc-import duskvane-effects RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(PROGRAMS $<TARGET_FILE:Orvane> DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME orvane)
install(PROGRAMS $<TARGET_FILE:OrvaneInstaller> DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME orvane-installer)
# A stripping install (CPack's, or `cmake --install --strip`) strips targets only; the renamed apps are stripped here.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(app orvane orvane-installer)
      execute_process(COMMAND \"${CMAKE_STRIP}\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${app}\")
    endforeach()
  endif()")
install(PROGRAMS installer/orvane_install.py DESTINATION ${ORVANE_INSTALL_RESOURCES})
install(DIRECTORY "${ORVANE_RUNTIME_HEADERS}/" DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/orvane-runtime)
install(FILES "${ORVANE_INSTALLER_BUNDLE}/Contents/Resources/OrvaneWordmark.png"
        DESTINATION ${ORVANE_INSTALL_RESOURCES})
install(FILES "${ORVANE_INSTALLER_BUNDLE}/Contents/Resources/OrvaneWordmark.png"
        DESTINATION ${kit}/resources)

# The kit's pieces are relative links to the installed programs and headers, so the package carries each once.
function(orvane_install_link target_path link_path)
  cmake_path(GET link_path PARENT_PATH link_folder)
  file(RELATIVE_PATH relative "/${link_folder}" "/${target_path}")
  install(CODE "
    set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${link_path}\")
    get_filename_component(folder \"\${link}\" DIRECTORY)
    file(MAKE_DIRECTORY \"\${folder}\")
    message(STATUS \"Installing: \${link} -> ${relative}\")
    file(CREATE_LINK \"${relative}\" \"\${link}\" SYMBOLIC)")
endfunction()
orvane_install_link(${CMAKE_INSTALL_BINDIR}/orvane-disc-import ${kit}/bin/orvane-disc-import)
orvane_install_link(${CMAKE_INSTALL_BINDIR}/duskvane-effects ${kit}/bin/duskvane-effects)
orvane_install_link(${CMAKE_INSTALL_BINDIR}/orvane ${kit}/launcher/Orvane)
orvane_install_link(${CMAKE_INSTALL_INCLUDEDIR}/orvane-runtime ${kit}/runtime/include)
orvane_install_link(${CMAKE_INSTALL_DATADIR}/icons/hicolor ${kit}/icons)

# The desktop's view of the package: one menu entry, the installer's. The game gets its own entry when it is
# built (the build script writes it into the user's data folder).
install(FILES packaging/linux/app.orvane.OrvaneInstaller.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY "${ORVANE_ICONS_DIR}/" DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
# The one image type the desktop's database lacks (ZSO); the desktop entries name only it, so Orvane never becomes
# the default program for every .iso, .cue or .chd (those still open in it through "Open with" and its chooser).
install(FILES packaging/linux/orvane-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME orvane.xml)
configure_file(packaging/linux/app.orvane.installer.metainfo.xml
               "${CMAKE_BINARY_DIR}/packaging/app.orvane.installer.metainfo.xml" @ONLY)
install(FILES "${CMAKE_BINARY_DIR}/packaging/app.orvane.installer.metainfo.xml"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Debian's documentation files, compressed as policy asks: the manual pages, the copyright and the changelog of a
# native package.
set(changelog "${CMAKE_BINARY_DIR}/packaging/changelog.gz")
set(manuals)
add_custom_command(OUTPUT "${changelog}"
  COMMAND sh -c "printf 'orvane (%s) unstable; urgency=medium\\n\\n  * Release %s.\\n\\n -- The Orvane developers <orvane@orvane.app>  Tue, 15 Dec 2026 12:00:00 +0000\\n' \"$1\" \"$1\" | gzip -9n > \"$2\"" sh "${PROJECT_VERSION}" "${changelog}"
  COMMENT "Writing the package's changelog"
  VERBATIM)
foreach(program orvane orvane-installer orvane-disc-import duskvane-effects)
  set(manual "${PROJECT_SOURCE_DIR}/packaging/linux/man/${program}.1")
  set(compressed "${CMAKE_BINARY_DIR}/packaging/man/${program}.1.gz")
  add_custom_command(OUTPUT "${compressed}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/packaging/man"
    COMMAND sh -c "gzip -9n < \"$1\" > \"$2\"" sh "${manual}" "${compressed}"
    DEPENDS "${manual}"
    VERBATIM)
  list(APPEND manuals "${compressed}")
endforeach()
add_custom_target(orvane_package_documents ALL DEPENDS "${changelog}" ${manuals})
install(FILES packaging/linux/copyright "${changelog}" DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/orvane)
install(FILES ${manuals} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvane)
set(CPACK_PACKAGE_VENDOR "The Orvane developers")
set(CPACK_PACKAGE_CONTACT "The Orvane developers <orvane@orvane.app>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "builds a native Sarvakai: Duskvane from your own disc image")
# One text: separate arguments would make a list, whose ";" separators would start the description's lines.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Orvane turns your own copy of Sarvakai: Duskvane (USA, SLUS-29876) into a\n"
    "native program: it reads your disc image, checks that it is the supported\n"
    "disc, copies its files, translates the game's machine code to C++ and\n"
    "compiles it. No game code ships with Orvane. The package holds the installer\n"
    "(orvane-installer), the launcher (orvane), the disc importer and the\n"
    "routine generator.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the shared-library scan cannot see: the Qt Quick modules the windows load, the display plugins, and the
# build script's interpreter and compilers.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "python3, g++ | clang, make | cmake, qt6-qpa-plugins, qml6-module-qtqml, qml6-module-qtqml-workerscript,\
 qml6-module-qtqml-models, qml6-module-qtquick, qml6-module-qtquick-window, qml6-module-qtquick-controls,\
 qml6-module-qtquick-templates, qml6-module-qtquick-layouts, qml6-module-qtquick-dialogs,\
 qml6-module-qt-labs-folderlistmodel")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-xdgdesktopportal-platformtheme")
set(CPACK_STRIP_FILES ON)
include(CPack)
