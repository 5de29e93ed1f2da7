#!/usr/bin/env bash
# Prints the build's target graph as text, one line a target with the targets
# it links with, and fails when the graph has a cycle.
# Usage: scripts/target-graph.sh [BUILD_DIR]   (default build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cmake -S . -B "$build" --graphviz="$out/graph.dot" > /dev/null
edges=$(sed -n 's|^ *"node[0-9]*" -> "node[0-9]*".*// \(.*\) -> \(.*\)$|\1 \2|p' "$out/graph.dot" | sort -u)
awk '{ deps[$1] = deps[$1] " " $2 } END { for (t in deps) print t " ->" deps[t] }' <<< "$edges" | sort
# tsort reports a cycle on stderr and fails.
tsort <<< "$edges" > /dev/null
