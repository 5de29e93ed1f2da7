#!/bin/sh
# Fails when a C++ file of the tree is not in the form .clang-format gives it.
# Usage: check-format.sh [SOURCE_DIR]   (`make format` applies the form)
cd "${1:-$(dirname "$0")/..}" || exit 1
if ! command -v clang-format >/dev/null 2>&1; then
    echo "clang-format is not installed: the format check is skipped"
    exit 0
fi
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    echo "not a git checkout: the format check is skipped"
    exit 0
fi
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
