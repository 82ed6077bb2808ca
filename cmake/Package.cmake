# The Debian package, made by CPack's Debian generator from the normal build:
#   cmake --build build --target package     (or: cd build && cpack -G DEB)
# Its version is the build's version stamp, read when the package is made
# (cmake/PackageVersion.cmake.in), so a commit after CMake ran counts.
# Library dependencies come from the binaries (dpkg-shlibdeps); what the
# programs load at run time is named here: Qt's SQLite driver and X11
# platform plugin, Qt's pt_BR texts, the fonts, and adduser for the scripts.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zarnel)
set(CPACK_PACKAGE_VENDOR Quelra)
set(CPACK_PACKAGE_CONTACT "Equipe Zarnel <zarnel@quelra.example>")
set(CPACK_PACKAGE_VERSION ${ZARNEL_VERSION_FULL})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "cronometragem de tiros com fotocélulas para laboratórios")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Suíte de cronometragem de tiros de velocidade com fotocélulas, para\n"
    "laboratórios de ciências do esporte. Zarnel - Cronometragem recebe os\n"
    "testes do serviço de captura, guarda as avaliações e mantém os cadastros;\n"
    "Zarnel - Relatórios imprime relatórios e listas e exporta dados; Zarnel -\n"
    "Avaliados mostra as avaliações de um avaliado, com a análise RAST.\n"
    "Zarnel - Captura é o serviço de captura: lê o cronômetro aberto ou o\n"
    "controlador sem fio das fotocélulas pela porta serial; o usuário precisa\n"
    "estar no grupo dialout (veja /usr/share/doc/zarnel/README.Debian).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "adduser, libqt6sql6-sqlite, libqt6sql6-psql, qt6-qpa-plugins, qt6-translations-l10n, fonts-liberation")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${CMAKE_SOURCE_DIR}/packaging/debian/postinst ${CMAKE_SOURCE_DIR}/packaging/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
configure_file(${CMAKE_SOURCE_DIR}/cmake/PackageVersion.cmake.in ${CMAKE_BINARY_DIR}/PackageVersion.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/PackageVersion.cmake)
include(CPack)
