# The Windows installer: `cpack -G NSIS` (NSIS 3) in a build folder whose install tree has been
# filled by windeployqt (scripts/package-windows.ps1 does all of it).

set(CPACK_PACKAGE_NAME "Nuvra")
set(CPACK_PACKAGE_VENDOR "The Nuvra developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Nuvra网盘 - desktop client for AList and OpenList file servers")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Nuvra")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR NSIS)

set(CPACK_NSIS_PACKAGE_NAME "Nuvra网盘")
set(CPACK_NSIS_DISPLAY_NAME "Nuvra网盘")
set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/host/qov_client.ico)
set(CPACK_NSIS_MUI_UNIICON ${PROJECT_SOURCE_DIR}/host/qov_client.ico)
set(CPACK_NSIS_INSTALLED_ICON_NAME qov_client.exe)
set(CPACK_NSIS_URL_INFO_ABOUT "${QOV_PROJECT_URL}")
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
# The Start-menu entry (the uninstall entry in Settings > Apps comes with every NSIS installer).
set(CPACK_PACKAGE_EXECUTABLES qov_client "Nuvra网盘")
# The autostart value the settings page writes (HKCU\...\Run, "Nuvra网盘") goes with the program.
set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS
    "DeleteRegValue HKCU \\\"Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Run\\\" \\\"Nuvra网盘\\\"")

include(CPack)
