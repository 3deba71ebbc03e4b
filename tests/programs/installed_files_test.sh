#!/usr/bin/env bash
# `cmake --install` puts exactly the files of packaging/package-files.txt
# (the Debian package's list, under /usr) below the prefix: a file that
# should ship and does not, or one that ships by accident, fails here.
# usage: installed_files_test.sh BUILD_DIR PACKAGE_FILES
set -euo pipefail
build=$1 expected=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix/usr" >/dev/null
(cd "$prefix" && find usr -type f | LC_ALL=C sort) | diff -u "$expected" - ||
  { echo "installed files differ from $expected (- listed, + installed); update the list when the change is meant"; exit 1; }
