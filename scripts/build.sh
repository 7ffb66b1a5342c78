#!/usr/bin/env bash
# Configures and builds Mirvale into build/ (or $MIRVALE_BUILD_DIR) with $MIRVALE_JOBS jobs (default:
# one per core). Extra arguments go to CMake.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${MIRVALE_BUILD_DIR:-$root/build}"
jobs="${MIRVALE_JOBS:-$(nproc)}"

# CI builds a fresh clone in another folder: paths under the source root are hashed relative to
# it and the working folder is left out, so the compiler cache hits across clones.
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
# Packed resources record the modification time of each file, which differs in every clone; one
# fixed time keeps their generated sources alike (past the path comments the cache's preprocessed
# mode ignores), so they hit too. Nothing reads the times of resources.
export QT_RCC_SOURCE_DATE_OVERRIDE=1
# The tests share a precompiled header; the cache may use it as long as its checks skip the
# header's time stamps and the compiler's predefined macros (the header itself is hashed).
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build "$build" --parallel "$jobs"
