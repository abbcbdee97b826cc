# Run by `cmake --install` (and so by CPack) once the executable is in place, with the install's own
# CMAKE_INSTALL_PREFIX (a prefix given to `cmake --install` is known only then) and these set by the rule:
#   QUARVEL_GAMEDIR    folder of the executable under the prefix
#   QUARVEL_ENTRY_IN   the menu entry's template, whose @QUARVEL_INSTALLED_GAME@ is the executable's path
#   QUARVEL_ENTRY_DIR  where the menu entry is installed, under the prefix
#   QUARVEL_SCRATCH    a folder of the build tree for the entry made from the template
#   QUARVEL_OBJCOPY    objcopy, or empty
get_filename_component(QUARVEL_INSTALLED_GAME "${QUARVEL_GAMEDIR}/quarvel" ABSOLUTE BASE_DIR "${CMAKE_INSTALL_PREFIX}")

# A stripped install (CPack's, `cmake --install --strip`) also drops the compilers' notes, as Debian's do.
if(CMAKE_INSTALL_DO_STRIP AND QUARVEL_OBJCOPY)
    execute_process(COMMAND "${QUARVEL_OBJCOPY}" --remove-section=.comment "$ENV{DESTDIR}${QUARVEL_INSTALLED_GAME}"
                    COMMAND_ERROR_IS_FATAL ANY)
endif()

# The menu entry names the executable by its installed path: a games/ folder under one user's prefix is on
# no one's PATH. Each prefix gets its own copy, so that two installs at once do not write the same file.
string(MD5 key "${QUARVEL_INSTALLED_GAME}")
get_filename_component(name "${QUARVEL_ENTRY_IN}" NAME_WLE)
set(entry "${QUARVEL_SCRATCH}/${key}/${name}")
configure_file("${QUARVEL_ENTRY_IN}" "${entry}" @ONLY)
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${QUARVEL_ENTRY_DIR}" TYPE FILE FILES "${entry}")
