#!/usr/bin/env bash
# No mutable state outside the objects that own it: every writable datum the compiler placed in
# the libraries of core/forms and core/system (namespace-scope variables, function-local statics,
# thread-locals, and the guards of statics built at first use), read from the objects' symbol
# tables, is listed here, and any one fails
# the test. The one exception is the signal handler's table of files in flight (`slots` in
# core/system/inflight_files.cpp): a handler can reach no object, so that table must be global.
set -euo pipefail
[[ $# -ge 1 ]] || { echo "usage: $0 LIBRARY.a..." >&2; exit 2; }
found=$(
  for library in "$@"; do
    # Objects in writable sections: .bss, .data and their thread-local kin. Read-only data
    # (.rodata, and .data.rel.ro, which is written only while the program is loaded) is left.
    objdump -tC "$library" | awk '$0 ~ / O / {
        for (i = 1; i <= NF; ++i) if ($i == "O") { section = $(i + 1); break }
        if (section !~ /^\.(bss|data|tbss|tdata)/ || section ~ /^\.data\.rel\.ro/) next
        name = $0; sub(/.*\t[0-9a-f]+ /, "", name); sub(/^\.hidden /, "", name)
        if (name !~ /^DW\.ref\./) print name
      }'
  done |
    grep -v -x 'celforge::(anonymous namespace)::slots' |
    sort -u || true
)
if [[ -n $found ]]; then
  echo "Mutable state at namespace scope or in a function-local static:"
  echo "$found"
  exit 1
fi
echo "No mutable global state in: $*"
