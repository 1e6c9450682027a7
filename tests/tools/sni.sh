# Sourced through session.sh: a StatusNotifierItem tray host, as KDE Plasma
# and GNOME's AppIndicator extension show tray icons: Debian's
# gtk-sni-tray-standalone with its own watcher, on the session's private bus.
#
#   sni_host_start         starts the host; its bar in $sni_bar
#   sni_item ARG...        tests/tools/sni-item.py: the items as the host sees them
#   sni_registered         whether $pid's item is registered; its bus name in $item
#   sni_icon_drawn         whether the host draws an icon in its bar
#   sni_click [OPTS] BUTTON        a click in the middle of the icon
#   sni_menu_open          opens the icon's menu; its popup in $sni_menu
#   sni_menu_click N       clicks item N (1 to 3, top to bottom) of the open menu
#   sni_menu_shown, sni_menu_closed
#   sni_menu_items         the item's menu as its labels and states, over D-Bus

sni_bar=
sni_menu=
item=

_sni_host_windows() { xdotool search --onlyvisible --classname '^gtk-sni-tray-standalone$' 2>/dev/null; }
_sni_bar_shown() {
    local w
    for w in $(_sni_host_windows); do
        is_override "$w" || sni_bar=$w
    done
    [ -n "$sni_bar" ]
}

# The host now and then ends at its own start, its first call to the watcher
# it has just put on the bus answered "UnknownObject": after its watcher is
# on the bus and before its bar shows. It is ready once both are there, so
# that a host that ended so is started again. Its toolkit would start the
# accessibility bus on first use; nothing here needs it.
sni_host_start() {
    start_until_ready "$scratch/host.log" 40 _sni_host_ready \
        env NO_AT_BRIDGE=1 gtk-sni-tray-standalone --top --size 48 --watcher ||
        fail "the tray host did not start: its watcher on the bus and its bar shown"
}
_sni_host_ready() {
    sni_bar=
    on_bus org.kde.StatusNotifierWatcher && _sni_bar_shown
}

sni_item() { /usr/bin/python3 "$tools/sni-item.py" "$@"; }
sni_registered() { item=$(sni_item item "$pid" 2>/dev/null); }

# The host draws the icons inside its bar: the icon is where the bar's
# picture differs from its background.
_sni_icon_rect() {
    local x y w h box bw bh bx by
    read -r x y w h < <(client_rect "$sni_bar")
    box=$(import -window "$sni_bar" png:- | convert - -trim -format '%w %h %X %Y' info:)
    read -r bw bh bx by <<<"$box"
    echo "$((x + bx)) $((y + by)) $bw $bh"
}

sni_icon_drawn() {
    local x y w h
    read -r x y w h < <(_sni_icon_rect)
    [ "$w" -ge 16 ] && [ "$h" -ge 16 ]
}

sni_click() {
    local x y w h
    read -r x y w h < <(_sni_icon_rect)
    click_at $((x + w / 2)) $((y + h / 2)) "$@"
}

# The host's menu for the icon: a popup window of the host's below the bar.
sni_menu_shown() {
    local w
    sni_menu=
    for w in $(_sni_host_windows); do
        is_override "$w" && sni_menu=$w
    done
    [ -n "$sni_menu" ]
}
sni_menu_closed() { ! sni_menu_shown; }

sni_menu_open() {
    sni_click 3
    wait_for 30 sni_menu_shown || fail "a right click on the icon did not open its menu"
}

# The menu has a small margin above and below its items.
sni_menu_click() {
    local x y w h
    read -r x y w h < <(client_rect "$sni_menu")
    click_at $((x + w / 2)) $((y + 4 + (h - 8) * (2 * $1 - 1) / 6)) 1
}

sni_menu_items() { sni_item menu "$item" | tr '\t\n' ' ;'; }
