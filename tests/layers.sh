#!/usr/bin/env bash
# The layers of the tree, as the includes of each folder keep them:
#
#   layers.sh SOURCE_DIR
#
# Each folder includes from itself and from the folders below it only:
#
#   core/system   the system's plumbing, under everything
#   protocol      the player's lines, beside the system
#   core          the domain, on core/system
#   engine        the tick and the player's interface, on core
#   playerclient  the player client, on engine and protocol
#   player        the player process, on protocol
#   ui            the window, on the client, engine, core and protocol;
#                 never player
#
# Names every include that reaches up or across, and fails if there is one.
set -euo pipefail
cd "$1"

declare -A allowed=(
    [core/system]="core/system"
    [protocol]="protocol"
    [core]="core core/system"
    [engine]="engine core core/system"
    [playerclient]="playerclient engine core core/system protocol"
    [player]="player protocol"
    [ui]="ui playerclient engine core core/system protocol"
)

wrong=0
for folder in "${!allowed[@]}"; do
    for file in $(git ls-files "$folder/*.cpp" "$folder/*.h"); do
        # Files of a subfolder with rules of its own are checked by those.
        [ "$folder" = core ] && [[ "$file" == core/system/* ]] && continue
        while read -r included; do
            owner=$(dirname "$included")
            ok=no
            for a in ${allowed[$folder]}; do
                [ "$owner" = "$a" ] && ok=yes
            done
            if [ "$ok" = no ]; then
                echo "$file includes $included, above or beside $folder"
                wrong=1
            fi
        done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
    done
done
[ "$wrong" = 0 ] && echo "every folder includes from itself and the folders below it"
exit "$wrong"
