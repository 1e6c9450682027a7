# Sourced by run.sh and test.sh: configures and builds one build directory,
# quietly unless something fails.

# velmora_build DIR [cmake options...]
velmora_build() {
    local dir=$1
    shift
    local log="$dir.log"
    mkdir -p "$(dirname "$dir")"
    if ! { cmake -S . -B "$dir" -G Ninja "$@" && cmake --build "$dir"; } >"$log" 2>&1; then
        cat "$log"
        echo "Build of $dir failed (log: $log)" >&2
        return 1
    fi
}
