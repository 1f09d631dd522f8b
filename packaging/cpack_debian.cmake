# The Debian package: `cpack -G DEB` in a build folder configured with -DCMAKE_INSTALL_PREFIX=/usr
# (scripts/package does all of it).

set(CPACK_PACKAGE_NAME nuvra)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Nuvra developers")
set(CPACK_PACKAGE_CONTACT "${QOV_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop client for AList and OpenList file servers")
# Lines of at most 80 characters, as Debian's tools show them.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "Nuvra Drive (Nuvra网盘) works with the files on a self-hosted AList or"
    "OpenList server, such as a NAS at home with cloud drives mounted: browse and"
    "search folders, upload and download files and whole folders through a queue"
    "that resumes and retries, move, copy, rename and delete with a recycle bin,"
    "preview pictures, text and video, share links, and drag files to and from the"
    "desktop's file manager.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QOV_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${QOV_PROJECT_URL}")
# The libraries the binaries link come from dpkg-shlibdeps; the program's own are in its folder.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
    "${CMAKE_BINARY_DIR}/_CPack_Packages/Linux/DEB/${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-Linux/usr/lib/nuvra/data")
# What is loaded at run time rather than linked: Qt's plugins for pictures and translations,
# the media framework's plugins for video, Wayland, and the fonts for Chinese text.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-libav, qt6-image-formats-plugins, qt6-translations-l10n, qt6-wayland, fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
