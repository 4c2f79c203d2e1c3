#!/bin/bash
# A long soak of the import: kills the importer at random moments the given number of times (default 500).
# usage: run_soak.sh <build folder> [kills] [seed]
set -euo pipefail
build=$1
export ORVANE_SOAK_KILLS=${2:-500}
if [ -n "${3:-}" ]; then export ORVANE_SOAK_SEED=$3; fi
exec "$build/tests/soak/soak_tests" --gtest_filter='SoakKilledImports.*'
