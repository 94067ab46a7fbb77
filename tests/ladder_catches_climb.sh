#!/usr/bin/env bash
# The include check must fail on a climbing include in each spelling the compiler accepts, name each one,
# and pass the includes that stay on or below their folder's rung and layer however they are spelt.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out=$(bash "$here/../scripts/check-includes" "$here/data/climbing" 2>&1)
rc=$?
echo "$out"
[ "$rc" -ne 0 ] || { echo "the check passed a climbing tree"; exit 1; }
expected=(
  'core/masterdata/StaffRules.cpp:2: .*core/masterdata may not reach gui/widgets'
  'core/masterdata/StaffRules.cpp:5: .*core/masterdata may not reach gui/masterdata'
  'gui/masterdata/StaffWindow.cpp:2: .*gui/masterdata may not reach gui/scheduling'
  'gui/masterdata/PostsPage.cpp:3: .*gui/masterdata may not reach gui/scheduling'
  'gui/masterdata/PostsPage.cpp:4: .*gui/masterdata may not reach gui/money'
  'gui/masterdata/PostsPage.cpp:6: .*gui/masterdata may not reach gui/app'
  'gui/masterdata/PostsPage.cpp:7: .*gui/masterdata may not reach gui/money'
  'gui/masterdata/PostsPage.cpp:11: .*gui/masterdata may not reach core/money'
)
for line in "${expected[@]}"; do
  grep -q "$line" <<<"$out" || { echo "not reported: $line"; exit 1; }
done
found=$(grep -c 'may not reach' <<<"$out")
[ "$found" -eq "${#expected[@]}" ] || { echo "reported $found climbing includes, expected ${#expected[@]}"; exit 1; }
# Widgets are windows' business: a core folder of that name is off the ladder.
grep -q '^core/widgets/Button.cpp: folder is not' <<<"$out" || { echo "core/widgets was not refused"; exit 1; }
