# The Debian package (cpack -G DEB, scripts/package.sh): Install, inst.pak and the launcher `orvex`
# in /opt/orvex, a menu entry and the icon. The launcher installs the program into the user's
# ~/Orvex on the first start and starts it from there.

set(pkg ${PROJECT_SOURCE_DIR}/resources/packaging)
install(TARGETS Install RUNTIME DESTINATION opt/orvex)
install(FILES ${ORVEX_PACKAGE_DIR}/inst.pak DESTINATION opt/orvex)
install(PROGRAMS ${pkg}/orvex DESTINATION opt/orvex)
install(FILES ${pkg}/orvex.desktop DESTINATION usr/share/applications)
install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/orvex.svg DESTINATION usr/share/icons/hicolor/scalable/apps)
foreach(size 16 24 32 48 64 128 256)
    install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/orvex-${size}.png
            DESTINATION usr/share/icons/hicolor/${size}x${size}/apps RENAME orvex.png)
endforeach()
install(FILES ${pkg}/copyright DESTINATION usr/share/doc/orvex)
install(FILES ${pkg}/lintian-overrides DESTINATION usr/share/lintian/overrides RENAME orvex)
# Debian wants the changelog compressed, without a time stamp in the gzip header.
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/changelog.gz
    COMMAND gzip -9nc ${pkg}/changelog > ${CMAKE_BINARY_DIR}/changelog.gz
    DEPENDS ${pkg}/changelog VERBATIM)
add_custom_target(orvex_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/changelog.gz DESTINATION usr/share/doc/orvex)

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvex)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT "Orvex developers <support@orvex.example>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Orvex developers <support@orvex.example>")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://orvex.example/")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "records and accounting for dental surgeries")
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "Orvex keeps the patient card file of a dental surgery: visit histories, the"
    "dental formula, appointments, payments, reports and the statutory forms, on"
    "one workstation or several sharing one database. Its interface is Ukrainian."
    ""
    "The package holds the installer and the installation package; the command"
    "orvex installs the program into the user's ~/Orvex on its first start and"
    "starts it from there.")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Orvex and OrvexRecovery travel inside inst.pak, where dpkg-shlibdeps cannot see them: the
# dependencies of all three programs are worked out when the package is made.
set(ORVEX_SHLIBDEPS_FILES
    ${ORVEX_STAGE_DIR}/Orvex ${ORVEX_STAGE_DIR}/OrvexRecovery ${ORVEX_PACKAGE_DIR}/Install)
# The camera goes through Qt's GStreamer backend, which needs the camera source (good) and the
# converters (base) at run time; no library links them, so dpkg-shlibdeps cannot find them.
set(ORVEX_EXTRA_DEPENDS "qt6-translations-l10n, xdg-utils, gstreamer1.0-plugins-base, gstreamer1.0-plugins-good")
configure_file(${PROJECT_SOURCE_DIR}/cmake/PackageDepends.cmake.in ${CMAKE_BINARY_DIR}/PackageDepends.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/PackageDepends.cmake)
include(CPack)
