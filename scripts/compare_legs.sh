#!/usr/bin/env bash
# Compares the tests that passed in two test legs (GoogleTest XML results written by ctest shards)
# and fails when one leg passed a test the other did not run or failed. A test that skips itself in
# either leg (one that only a leg's sanitizer can check, such as the poisoned pools under
# AddressSanitizer) is left out of the comparison.
set -euo pipefail
cases()
{
    cat "$1"/*.xml 2>/dev/null | tr -d '\n' | sed 's/<testcase /\n<testcase /g' | grep '^<testcase ' || true
}
name()
{
    sed -E 's/^<testcase name="([^"]*)".* classname="([^"]*)".*/\2.\1/'
}
passed()
{
    # One line per passing test: Suite.Name (a test element without a failure child passed).
    cases "$1" | grep -v '<failure' | grep -v 'result="skipped"' | name | sort -u
}
skipped()
{
    cases "$1" | grep 'result="skipped"' | name | sort -u
}
leftOut=$(cat <(skipped "$1") <(skipped "$2") | sort -u)
a=$(comm -23 <(passed "$1") <(echo "$leftOut"))
b=$(comm -23 <(passed "$2") <(echo "$leftOut"))
if [ "$a" != "$b" ]; then
    echo "The legs passed different tests:"
    diff <(echo "$a") <(echo "$b") | head -40
    exit 1
fi
echo "Both legs passed the same $(echo "$a" | grep -c .) tests ($(echo "$leftOut" | grep -c .) skipped by one leg left out)."
