#!/bin/sh
# The shared library exports exactly the twelve entries of the header, nothing else.
set -eu
lib="$1"; header="$2"
got=$(nm -D --defined-only "$lib" | awk '{print $3}' | sed 's/@.*//' | sort)
want=$(grep -o 'textnorm_[a-z_]*(' "$header" | tr -d '(' | sort -u)
if [ "$got" != "$want" ]; then
  echo "exported symbols differ:"; echo "got:"; echo "$got"; echo "want:"; echo "$want"; exit 1
fi
[ "$(echo "$got" | wc -l)" -eq 12 ] || { echo "expected twelve symbols"; exit 1; }
