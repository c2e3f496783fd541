#!/bin/sh
# Installs what is missing, builds, and starts the program.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
"$ROOT/scripts/deps.sh"
"$ROOT/scripts/build.sh"
if [ -x "$ROOT/build/src/app/tivrano" ]; then
  exec "$ROOT/build/src/app/tivrano"
fi
echo "Built; the program itself is not part of this build yet."
