# Run by `cmake --install`: puts the entry that starts the program with the
# session (`velmora --autostart`, which ends at once for a user with no
# schedule) into the autostart folder of the install's prefix, the prefix as
# the install sees it, a `--prefix` given to `cmake --install` included:
#
#   - an absolute CMAKE_INSTALL_SYSCONFDIR given at configure time (debhelper
#     gives /etc): its xdg/autostart;
#   - a prefix in the installing user's home (~/.local): that user's own
#     autostart folder, $XDG_CONFIG_HOME/autostart or ~/.config/autostart;
#   - the system's prefixes /usr and /usr/local: /etc/xdg/autostart, where
#     sessions look (GNUInstallDirs gives /usr/local/etc for /usr/local,
#     which no session reads);
#   - any other prefix: PREFIX/etc/xdg/autostart, read by a session that has
#     PREFIX/etc/xdg on XDG_CONFIG_DIRS.
#
# Its TryExec= and Exec= name the installed program by its full path, so the
# session runs this install's program, and none once it is gone.
#
# Set beforehand by packaging/CMakeLists.txt: VELMORA_AUTOSTART_TEMPLATE (the
# entry with @VELMORA_EXEC@ and @VELMORA_TRY_EXEC@), VELMORA_AUTOSTART_WORK (a
# folder of the build to write the entry in), VELMORA_BINDIR and
# VELMORA_SYSCONFDIR (CMAKE_INSTALL_BINDIR and CMAKE_INSTALL_SYSCONFDIR).

# Folders with their trailing "/", so that one is in another when it starts
# with it.
cmake_path(SET prefix NORMALIZE "${CMAKE_INSTALL_PREFIX}/")
set(home "")
if(IS_ABSOLUTE "$ENV{HOME}")
    cmake_path(SET home NORMALIZE "$ENV{HOME}/")
endif()
string(FIND "${prefix}" "${home}" in_home)

if(IS_ABSOLUTE "${VELMORA_SYSCONFDIR}")
    set(autostart "${VELMORA_SYSCONFDIR}/xdg/autostart")
elseif(home AND NOT home STREQUAL "/" AND in_home EQUAL 0)
    if(IS_ABSOLUTE "$ENV{XDG_CONFIG_HOME}")
        set(autostart "$ENV{XDG_CONFIG_HOME}/autostart")
    else()
        set(autostart "${home}.config/autostart")
    endif()
elseif(prefix STREQUAL "/usr/" OR prefix STREQUAL "/usr/local/")
    set(autostart "/etc/xdg/autostart")
else()
    set(autostart "${prefix}etc/xdg/autostart")
endif()

if(IS_ABSOLUTE "${VELMORA_BINDIR}")
    cmake_path(SET program NORMALIZE "${VELMORA_BINDIR}/velmora")
else()
    cmake_path(SET program NORMALIZE "${prefix}${VELMORA_BINDIR}/velmora")
endif()

# The desktop entry's rules: a string value escapes "\"; an Exec= argument
# with a reserved character is quoted, escaping ", `, $ and \ inside; a
# literal "%" is "%%".
string(REPLACE "\\" "\\\\" VELMORA_TRY_EXEC "${program}")
set(exec "${program}")
if(exec MATCHES "[^-A-Za-z0-9_/.+,:=@]")
    string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" exec "${exec}")
    set(exec "\"${exec}\"")
endif()
string(REPLACE "%" "%%" exec "${exec}")
string(REPLACE "\\" "\\\\" VELMORA_EXEC "${exec}")

# Written in a folder of this install's own, so that installs to other
# prefixes at the same time do not meet.
string(RANDOM LENGTH 12 run)
set(work "${VELMORA_AUTOSTART_WORK}/${run}")
configure_file("${VELMORA_AUTOSTART_TEMPLATE}" "${work}/velmora.desktop" @ONLY)
file(INSTALL "${work}/velmora.desktop" DESTINATION "${autostart}")
file(REMOVE_RECURSE "${work}")
