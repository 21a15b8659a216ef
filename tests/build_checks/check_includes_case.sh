#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# One case of scripts/check-includes, against a scratch tree that holds a
# single file: a copy of one of the project's sources. The copy in its own
# place must pass; then it moves to SCRATCH_PATH (when that differs), PLANTED
# (an include line, or nothing) goes in as its second line, and the check runs
# again, printing what it says and how it exited, for the case's expected
# message.
#   check_includes_case.sh SOURCE_DIR SCRATCH_PATH COPY_OF [PLANTED]
set -uo pipefail
source_dir=$1 path=$2 copy_of=$3 planted=${4:-}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/$(dirname "$copy_of")" "$scratch/$(dirname "$path")"
cp "$source_dir/$copy_of" "$scratch/$copy_of"
if ! "$source_dir/scripts/check-includes" --root "$scratch" >/dev/null; then
  echo "the unchanged copy of $copy_of already fails"
  exit 1
fi
[ "$copy_of" = "$path" ] || mv "$scratch/$copy_of" "$scratch/$path"
# The copy keeps its first line (its own header, or #pragma once) first.
if [ -n "$planted" ]; then
  sed -i "1a $planted" "$scratch/$path"
fi
"$source_dir/scripts/check-includes" --root "$scratch" 2>&1
echo "check-includes exited with $?"
