# Sourced through session.sh: the tray host trayer (XEmbed) at the top left
# of the display, and the program's icon in it.
#
#   tray_start [WIDTH]     starts trayer, its panel WIDTH pixels wide (200
#                          by default, room for nine icons); the panel in
#                          $TRAY_PANEL
#   tray_icons_of PID      PID's windows docked in the panel
#   tray_icon_of PID       the first of them, if any
#   docked [PID]           whether PID (by default $pid) has an icon docked;
#                          keeps it in $icon
#   tray_click [OPTS] BUTTON       a click in the middle of $icon
#   tray_menu_open         opens $icon's menu; its popup in $menu
#   tray_menu_click N      clicks item N (1 to 3, top to bottom) of $menu
#   tray_menu_try N        opens the menu and clicks item N until the menu
#                          closes; fails after five tries
#   tray_menu_choose N     the same, and the test fails if it cannot
#   tray_menu_close        closes the open menu with Escape
#   tray_stop_music        chooses "停止音乐" in the menu and waits for silence

TRAY_PANEL=
tray_start() {
    start_until_ready "$scratch/trayer.log" 30 _tray_ready trayer --edge top --align left \
        --widthtype pixel --width "${1:-200}" --height 32 --transparent false || fail "trayer did not start"
    TRAY_PANEL=$(_tray_panel)
}
_tray_panel() { xdotool search --onlyvisible --classname '^panel$' 2>/dev/null | awk 'NR == 1'; }
# The tray manager's own window (no class, off screen) holds the tray
# selection; the panel is mapped after it.
_tray_ready() {
    [ -n "$(_tray_panel)" ] && has '"trayer": ()  10x10+-100+-100' xwininfo -root -tree
}

tray_icons_of() {
    [ -n "$TRAY_PANEL" ] || return 0
    local w tree
    tree=$(xwininfo -tree -id "$TRAY_PANEL")
    for w in $(windows_of "$1" --onlyvisible); do
        grep -q "^ *$(hex "$w") " <<<"$tree" && echo "$w"
    done
    return 0
}

tray_icon_of() { tray_icons_of "$1" | awk 'NR == 1'; }

icon=
docked() {
    icon=$(tray_icon_of "${1:-$pid}")
    [ -n "$icon" ]
}

tray_click() {
    local x y w h
    read -r x y w h < <(client_rect "$icon")
    click_at $((x + w / 2)) $((y + h / 2)) "$@"
}

# Under load the menu has been seen to open late: a right click that shows
# no menu within 30 s is given again, up to three times.
menu=
tray_menu_open() {
    local attempt
    for attempt in 1 2 3; do
        tray_click 3
        if wait_for 30 _menu_shown; then
            menu=$(popups_of "$pid" | awk 'NR == 1')
            return
        fi
    done
    fail "the tray menu did not open"
}
_menu_shown() { [ -n "$(popups_of "$pid")" ]; }
_menu_closed() { ! _menu_shown; }

tray_menu_click() {
    local x y w h
    read -r x y w h < <(client_rect "$menu")
    click_at $((x + w / 2)) $((y + h * (2 * $1 - 1) / 6)) 1
}

# Under load a click has been seen to miss an item of a menu just shown (the
# menu took the pointer's move after the click): a menu still open 10 s after
# the click is closed and the item chosen again, up to five times. A click on
# a disabled item leaves the menu open too.
tray_menu_try() {
    local attempt
    for attempt in 1 2 3 4 5; do
        tray_menu_open
        tray_menu_click "$1"
        wait_for 10 _menu_closed && return
        tray_menu_close
        sleep 0.5
    done
    return 1
}

tray_menu_choose() {
    tray_menu_try "$1" || fail "item $1 of the tray menu could not be chosen"
}

tray_menu_close() {
    xdotool key Escape
    wait_for 30 _menu_closed || fail "the tray menu did not close"
}

# "停止音乐" is enabled by the tick once it sees the tone playing.
tray_stop_music() {
    tray_menu_try 2 || fail "\"停止音乐\" could not be chosen"
    wait_for 30 silent velmora.monitor || fail "\"停止音乐\" did not silence the ring tone"
}
