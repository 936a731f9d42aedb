#!/usr/bin/env bash
# Compares the tests that passed in two test legs (GoogleTest XML results written by ctest shards)
# and fails when one leg passed a test the other did not run or failed.
set -euo pipefail
passed()
{
    # One line per passing test: Suite.Name (a test element without a failure child passed).
    cat "$1"/*.xml 2>/dev/null | tr -d '\n' | sed 's/<testcase /\n<testcase /g' |
        grep '^<testcase ' | grep -v '<failure' | grep -v 'result="skipped"' |
        sed -E 's/^<testcase name="([^"]*)".* classname="([^"]*)".*/\2.\1/' | sort -u
}
a=$(passed "$1")
b=$(passed "$2")
if [ "$a" != "$b" ]; then
    echo "The legs passed different tests:"
    diff <(echo "$a") <(echo "$b") | head -40
    exit 1
fi
echo "Both legs passed the same $(echo "$a" | grep -c .) tests."
