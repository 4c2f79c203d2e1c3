#!/bin/bash
# Runs the importer under valgrind's memcheck: an import of the given image into a fresh disc folder, a re-import
# over it, and the installed check. Fails on any memory error and on any leaked or still-reachable block.
# OpenSSL's own one-time allocations are suppressed (openssl.supp beside this script).
# usage: valgrind_import.sh <orvane-disc-import> <image>
set -euo pipefail
importer=$1 image=$2
suppressions=$(dirname "$0")/openssl.supp
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
memcheck() {
    valgrind --tool=memcheck --leak-check=full --show-leak-kinds=all --errors-for-leak-kinds=all \
        --error-exitcode=99 --quiet --suppressions="$suppressions" "$importer" "$@"
}
memcheck "$image" "$work/disc"
memcheck "$image" "$work/disc"
memcheck --check "$work/disc" | grep -qx "installed 1"
echo "memcheck: no errors and no leaks"
