#!/bin/sh
# Palvern against mc in one private tmux: builds the comparison and runs it.
# Arguments go to the program (--files N --copy-mib M --search-mb S
# --idle-seconds T --keys K --in DIR); see bench/vs_mc.cpp.
set -eu
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD:-build}
case $build in /*) ;; *) build=$here/$build ;; esac
if ! command -v mc >/dev/null 2>&1; then
    if [ "$(id -u)" = 0 ]; then
        apt-get install -y mc
    else
        echo "mc is not installed; as root: apt-get install mc" >&2
        exit 1
    fi
fi
cmake --build "$build" -j "${JOBS:-3}" --target palvern bench_vs_mc
PALVERN_BUILD_DIR=$build exec "$build/bench/bench_vs_mc" "$@"
