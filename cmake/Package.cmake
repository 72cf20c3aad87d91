# `cpack -G DEB` in the build folder makes textquarry_VERSION_ARCH.deb for
# /usr. Its Depends come from the shared libraries the programs load
# (dpkg-shlibdeps), plus the font that stands in for Arial with the same
# metrics, so that captions fit as designed.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME textquarry)
set(CPACK_PACKAGE_VENDOR Velmorra)
set(CPACK_PACKAGE_CONTACT "Velmorra <support@velmorra.example>")
set(CPACK_PACKAGE_HOMEPAGE_URL https://velmorra.example/textquarry)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "pull the lines that contain a word out of text files")
# The long description, in lines short enough for the package tools.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Textquarry searches a list of text files for a word and lists every line\n"
    "that contains it, alone or with a chosen number of lines above and below\n"
    "it. The rows can be ticked and saved as a text file with padded columns.\n"
    "It reads 8-bit (Windows-1252) and UTF-16 files of any size.\n"
    "\n"
    "textquarry-cli runs the same engine without windows, for scripts and\n"
    "large batches.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation | fonts-liberation2")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
