#!/usr/bin/env bash
# The include check must fail on a climbing include in each spelling the compiler accepts, name each one,
# and pass the includes that stay on or below their folder's rung however they are spelt.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out=$(bash "$here/../scripts/check-includes" "$here/data/climbing" 2>&1)
rc=$?
echo "$out"
[ "$rc" -ne 0 ] || { echo "the check passed a climbing tree"; exit 1; }
expected=(
  'masterdata/StaffWindow.cpp:2: .*masterdata may not reach scheduling'
  'masterdata/PostsPage.cpp:3: .*masterdata may not reach scheduling'
  'masterdata/PostsPage.cpp:4: .*masterdata may not reach money'
  'masterdata/PostsPage.cpp:6: .*masterdata may not reach app'
  'masterdata/PostsPage.cpp:7: .*masterdata may not reach money'
)
for line in "${expected[@]}"; do
  grep -q "$line" <<<"$out" || { echo "not reported: $line"; exit 1; }
done
found=$(grep -c 'may not reach' <<<"$out")
[ "$found" -eq "${#expected[@]}" ] || { echo "reported $found climbing includes, expected ${#expected[@]}"; exit 1; }
