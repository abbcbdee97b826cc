# Run by `cmake --install` (and so by CPack) for the server component, once the executable is in place, with
# the install's own CMAKE_INSTALL_PREFIX and these set by the rule:
#   QUARVEL_SERVER_BINDIR   folder of the executable under the prefix
#   QUARVEL_SERVER_UNIT_IN  the unit's template, with @QUARVEL_SERVER_INSTALLED@ and @QUARVEL_SERVER_CONFIG@
#   QUARVEL_SERVER_UNITDIR  where the unit is installed, under the prefix
#   QUARVEL_SERVER_CONF     the configuration file
#   QUARVEL_SCRATCH         a folder of the build tree for the unit made from the template
#   QUARVEL_OBJCOPY         objcopy, or empty
get_filename_component(QUARVEL_SERVER_INSTALLED "${QUARVEL_SERVER_BINDIR}/quarvel-server" ABSOLUTE
                       BASE_DIR "${CMAKE_INSTALL_PREFIX}")

# The configuration file goes to /etc for the system's /usr, as the file system's rules have it, and to
# etc/ under any other prefix.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    set(etc "/etc")
else()
    set(etc "${CMAKE_INSTALL_PREFIX}/etc")
endif()
set(QUARVEL_SERVER_CONFIG "${etc}/quarvel-server.conf")
file(INSTALL DESTINATION "${etc}" TYPE FILE FILES "${QUARVEL_SERVER_CONF}")

# A stripped install (CPack's, `cmake --install --strip`) also drops the compilers' notes, as Debian's do.
if(CMAKE_INSTALL_DO_STRIP AND QUARVEL_OBJCOPY)
    execute_process(COMMAND "${QUARVEL_OBJCOPY}" --remove-section=.comment "$ENV{DESTDIR}${QUARVEL_SERVER_INSTALLED}"
                    COMMAND_ERROR_IS_FATAL ANY)
endif()

# The unit names the executable and the configuration file by the paths they are installed at; each prefix
# gets its own copy, so that two installs at once do not write the same file.
string(MD5 key "${QUARVEL_SERVER_INSTALLED}")
set(unit "${QUARVEL_SCRATCH}/${key}/quarvel-server.service")
configure_file("${QUARVEL_SERVER_UNIT_IN}" "${unit}" @ONLY)
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${QUARVEL_SERVER_UNITDIR}" TYPE FILE FILES "${unit}")
