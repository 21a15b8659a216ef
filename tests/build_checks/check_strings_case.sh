#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# One case of scripts/check-strings, against a scratch folder that holds a
# small English table and FILE with TEXT in it (printf's escapes apply, so a
# case can plant a decomposed letter). The English table alone must pass;
# then FILE goes in and the check runs again, printing what it says and how
# it exited, for the case's expected message.
#   check_strings_case.sh SOURCE_DIR FILE TEXT
set -uo pipefail
source_dir=$1 file=$2 text=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cat > "$scratch/en.json" <<'JSON'
{
  "language.name": "English",
  "@language.name": "The language's own name",
  "menu.play": "PLAY",
  "unit.seconds": "{seconds} s",
  "achievement.rule": {"one": "Survive {count} second", "other": "Survive {count} seconds"}
}
JSON
if ! "$source_dir/scripts/check-strings" --root "$scratch" >/dev/null; then
  echo "the English table alone already fails"
  exit 1
fi
# shellcheck disable=SC2059
printf "$text" > "$scratch/$file"
"$source_dir/scripts/check-strings" --root "$scratch" 2>&1
echo "check-strings exited with $?"
