#!/bin/sh
# Palvern against mc and nnn in one private tmux: builds the comparison and
# runs it. mc, nnn and strace are installed with apt-get when run as root
# and missing (otherwise it says so). Arguments go to the program (--rows
# LIST --dir-files N,N --key-files N --walk-files N --tagged-files N
# --copy-mib M --search-mb S --idle-seconds T --keys K --in DIR --quick);
# see bench/vs_mc.cpp.
set -eu
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD:-build}
case $build in /*) ;; *) build=$here/$build ;; esac
for peer in mc nnn strace; do
    if ! command -v "$peer" >/dev/null 2>&1; then
        if [ "$(id -u)" = 0 ]; then
            apt-get install -y "$peer"
        else
            echo "$peer is not installed; as root: apt-get install $peer" >&2
            exit 1
        fi
    fi
done
cmake --build "$build" -j "${JOBS:-3}" --target palvern bench_vs_mc
PALVERN_BUILD_DIR=$build exec "$build/bench/bench_vs_mc" "$@"
