# Sourced by run.sh and test.sh: configures and builds one build folder.

# velmora_build DIR [cmake options...]: configures DIR quietly (its log is
# DIR.log) and builds it with ninja's progress in view; says nothing when
# DIR is up to date.
velmora_build() {
    local dir=$1 fresh=
    shift
    mkdir -p "$(dirname "$dir")"
    if [ ! -f "$dir/build.ninja" ]; then
        fresh=yes
        echo "building $dir…"
    fi
    if ! cmake -S . -B "$dir" -G Ninja "$@" >"$dir.log" 2>&1; then
        cat "$dir.log"
        echo "configuring $dir failed (log: $dir.log)" >&2
        return 1
    fi
    if [ -z "$fresh" ]; then
        [[ "$(ninja -C "$dir" -n 2>&1)" == *"ninja: no work to do."* ]] && return 0
        echo "building $dir…"
    fi
    cmake --build "$dir" || { echo "building $dir failed" >&2; return 1; }
}
