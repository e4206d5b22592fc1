#!/bin/bash
# scripts/beside: each outcome of the build and the tests gives the status
# it must, the build gives way while the tests run, and a failed test run
# stops the build rather than waiting for it.
beside=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failed=0
check() {  # what, want, got
  if [ "$2" != "$3" ]; then
    echo "FAILED: $1: wanted '$2', got '$3'"
    failed=1
  fi
}

# build, tests, status wanted
while IFS='|' read -r build tests want; do
  "$beside" "$build" "$tests" > /dev/null 2>&1
  check "beside '$build' '$tests'" "$want" "$?"
done <<'CASES'
true|true|0
exit 4|true|4
true|exit 3|3
exit 4|exit 3|3
CASES

out=$("$beside" "echo built" "echo tested")
check "the build's output follows the tests'" "$(printf 'tested\nbuilt')" "$out"

"$beside" "echo \$\$ > $dir/pid; while true; do sleep 0.1; done" \
  "while [ ! -s $dir/pid ]; do sleep 0.1; done; exit 1" > /dev/null 2>&1
build=$(cat "$dir/pid")
for wait in $(seq 50); do kill -0 "$build" 2> /dev/null && sleep 0.1; done
check "a build beside failed tests is stopped" "stopped" "$(kill -0 "$build" 2> /dev/null && echo running || echo stopped)"
kill "$build" 2> /dev/null

# The build's priority while the tests run, and once they have ended.
out=$("$beside" "cut -d\" \" -f19 /proc/\$\$/stat; touch $dir/read; while [ ! -e $dir/tested ]; do sleep 0.1; done; sleep 0.5; cut -d\" \" -f19 /proc/\$\$/stat" \
  "while [ ! -e $dir/read ]; do sleep 0.1; done; touch $dir/tested")
after=19
[ "$(id -u)" = 0 ] && after=0  # only root may raise it again
check "the build's priority during and after the tests" "19 $after" "$(echo $out)"
exit $failed
