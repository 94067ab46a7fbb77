#!/usr/bin/env bash
# The include check must fail on a climbing include and name it.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out=$(bash "$here/../scripts/check-includes" "$here/data/climbing" 2>&1)
rc=$?
echo "$out"
[ "$rc" -ne 0 ] && grep -q 'masterdata/StaffWindow.cpp:2: .*masterdata may not reach scheduling' <<<"$out"
