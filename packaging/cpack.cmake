# The Debian package: `cpack -G DEB` in the build folder (scripts/package.sh) writes
# velkarion_<version>_<arch>.deb. The shared-library part of Depends is computed by dpkg-shlibdeps
# from the executables; the rest names what the program calls at run time without linking it.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velkarion)
set(CPACK_PACKAGE_VENDOR Velkarion)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "writing assistant for workplace messages, offline")
set(CPACK_PACKAGE_DESCRIPTION
"Velkarion corrects, translates and adjusts the tone of short workplace
messages in Korean, English and twelve more languages. Select text in any
application and press the global shortcut, or type into the window: a
language model running on this computer (llama.cpp's llama-server, downloaded
on first run) rewrites it for Slack, a direct message, an e-mail, a
pull-request comment, plain text or speech, and pastes it back once the
field is proven unchanged.")
set(CPACK_PACKAGE_HOMEPAGE_URL ${VELKARION_WEBSITE})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR})

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Velkarion <${VELKARION_SUPPORT_EMAIL}>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The X11 platform plugin, the accessibility bus that capture reads, and the desktop's URL opener.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, at-spi2-core, xdg-utils")
# Korean glyphs and Qt's own translated texts.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
