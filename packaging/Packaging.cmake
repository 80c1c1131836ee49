# Installation into the Debian layout and the package built from it (scripts/package). The binaries go to
# /usr/bin; the report project and layouts to /usr/share/detalix, where the programs look for them beside
# ../share/detalix of their own directory.

# The server set-up hashes the role's password with libpq's own routine.
target_link_libraries(detalix_upkeep PRIVATE PkgConfig::LIBPQ)

set(DETALIX_PACKAGING_DIR "${CMAKE_CURRENT_LIST_DIR}")
set(DETALIX_PACKAGING_OUT "${CMAKE_BINARY_DIR}/packaging")
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# detalix-cli's manual page comes from its own command list, so it cannot fall behind the commands.
add_custom_command(OUTPUT "${DETALIX_PACKAGING_OUT}/detalix-cli.1.gz" "${DETALIX_PACKAGING_OUT}/detalix.1.gz"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${DETALIX_PACKAGING_OUT}"
    COMMAND sh -c "QT_QPA_PLATFORM=offscreen \"$0\" manpage | gzip -9n > \"$1\"" $<TARGET_FILE:detalix-cli>
            "${DETALIX_PACKAGING_OUT}/detalix-cli.1.gz"
    COMMAND sh -c "gzip -9n < \"$0\" > \"$1\"" "${DETALIX_PACKAGING_DIR}/detalix.1" "${DETALIX_PACKAGING_OUT}/detalix.1.gz"
    DEPENDS detalix-cli "${DETALIX_PACKAGING_DIR}/detalix.1"
    COMMENT "Writing the manual pages"
    VERBATIM)
configure_file("${DETALIX_PACKAGING_DIR}/changelog.in" "${DETALIX_PACKAGING_OUT}/changelog" @ONLY)
add_custom_command(OUTPUT "${DETALIX_PACKAGING_OUT}/changelog.gz"
    COMMAND sh -c "gzip -9n < \"$0\" > \"$1\"" "${DETALIX_PACKAGING_OUT}/changelog" "${DETALIX_PACKAGING_OUT}/changelog.gz"
    DEPENDS "${DETALIX_PACKAGING_OUT}/changelog"
    VERBATIM)
# Not part of the default build: scripts/package builds it before installing.
add_custom_target(detalix_package_files
    DEPENDS "${DETALIX_PACKAGING_OUT}/detalix-cli.1.gz" "${DETALIX_PACKAGING_OUT}/changelog.gz")

install(TARGETS detalix detalix-cli RUNTIME DESTINATION bin)
install(DIRECTORY "${DETALIX_DATA_DIR}/reports" DESTINATION share/detalix
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(FILES "${DETALIX_DATA_DIR}/history.html" DESTINATION share/detalix)
install(FILES "${DETALIX_PACKAGING_DIR}/org.detalix.Detalix.desktop" DESTINATION share/applications)
install(FILES "${DETALIX_PACKAGING_DIR}/org.detalix.Detalix.metainfo.xml" DESTINATION share/metainfo)
install(FILES "${DETALIX_PACKAGING_DIR}/icons/detalix.svg" DESTINATION share/icons/hicolor/scalable/apps)
foreach(size 16 32 48 64 128 256)
    install(FILES "${DETALIX_PACKAGING_DIR}/icons/detalix-${size}.png"
        DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME detalix.png)
endforeach()
install(FILES "${DETALIX_PACKAGING_OUT}/detalix.1.gz" "${DETALIX_PACKAGING_OUT}/detalix-cli.1.gz"
    DESTINATION share/man/man1)
install(FILES "${DETALIX_PACKAGING_DIR}/systemd/detalix-backup.service"
    "${DETALIX_PACKAGING_DIR}/systemd/detalix-backup.timer" DESTINATION lib/systemd/user)
install(FILES "${DETALIX_PACKAGING_DIR}/copyright" "${DETALIX_PACKAGING_OUT}/changelog.gz"
    DESTINATION share/doc/detalix)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME detalix)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Detalix developers")
set(CPACK_PACKAGE_CONTACT "Detalix developers <support@detalix.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_OUTPUT_FILE_PREFIX "${CMAKE_BINARY_DIR}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "back office of a car spare parts shop")
# The summary above is the synopsis line; this is the extended description under it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Part search through a cross-reference dictionary with every
supplier's prices and stock, client orders, supplier invoices, issue of goods,
payments, returns, reports and printed documents. The store is an SQLite file
or a PostgreSQL server shared by several workstations.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The SQL drivers are plugins the binaries load at run time, which shlibdeps cannot see; libpq5 it finds.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, libqt6sql6-psql")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "postgresql-client, qt6-translations-l10n, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "postgresql")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
include(CPack)
