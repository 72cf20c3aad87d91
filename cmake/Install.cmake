# What `cmake --install` puts where, by the GNU directory names: the two
# programs in bin; the sample files and the example skin in share/textquarry,
# where the program finds them (share/textquarry next to bin, whatever the
# prefix); and what makes Textquarry a desktop program: its menu entry, its
# icon in every size, its AppStream metainfo, manual pages and bash completion.
include(GNUInstallDirs)

set(TQ_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/textquarry)
set(packaging ${PROJECT_SOURCE_DIR}/packaging)

install(TARGETS textquarry textquarry-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The samples, byte for byte as in the build tree, where the program's
# "Load Sample/Example Files" finds them.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/samples/ DESTINATION ${TQ_INSTALL_DATADIR}/Samples
        PATTERN ".*" EXCLUDE)
# The example skin stays off: copied to x/o.cjs in a data folder (for one
# user: ~/.local/share/textquarry/x/o.cjs) it switches the skin on.
install(FILES ${packaging}/skin/o.cjs DESTINATION ${TQ_INSTALL_DATADIR}/skins
        RENAME slate.cjs)

install(FILES ${packaging}/textquarry.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${packaging}/example.velmorra.textquarry.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 32 48 64 128 256)
    install(FILES ${packaging}/icon/textquarry-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME textquarry.png)
endforeach()
install(FILES ${packaging}/icon/textquarry.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# Manual pages carry the project's version and are installed compressed.
set(man_dir ${PROJECT_BINARY_DIR}/man)
set(compressed_pages)
foreach(page textquarry.1 textquarry-cli.1)
    configure_file(${packaging}/man/${page}.in ${man_dir}/${page} @ONLY)
    add_custom_command(OUTPUT ${man_dir}/${page}.gz
        COMMAND gzip -9nkf ${man_dir}/${page}
        DEPENDS ${man_dir}/${page}
        COMMENT "Compressing the manual page ${page}")
    list(APPEND compressed_pages ${man_dir}/${page}.gz)
endforeach()
add_custom_target(tq_manual_pages ALL DEPENDS ${compressed_pages})
install(FILES ${compressed_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES ${packaging}/completion/textquarry-cli
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
