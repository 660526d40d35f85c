#!/bin/sh
# check-format.sh <clang-format>: run from the source tree; fails when any
# tracked .cpp or .h file differs from what clang-format makes of it.
set -eu
clang_format=$1
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z -- '*.cpp' '*.h' | xargs -0 "$clang_format" --dry-run --Werror
else
    # An unpacked source tree without git: the same files, found by name.
    find . -path ./build\* -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0 \
        | xargs -0 "$clang_format" --dry-run --Werror
fi
