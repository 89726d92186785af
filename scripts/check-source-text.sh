#!/usr/bin/env bash
# Narrow string literals are compiled to code page 932. A source file with a character that
# code page 932 cannot hold would have it silently transliterated, so refuse such files here.
set -euo pipefail
cd "$(dirname "$0")/.."
status=0
while IFS= read -r -d '' file; do
  if ! iconv -f UTF-8 -t CP932 "$file" > /dev/null 2>&1; then
    echo "not representable in code page 932: $file" >&2
    status=1
  fi
done < <(find platform common frameweaver tonesmith tools tests bench resources \
           \( -name '*.cpp' -o -name '*.h' \) -print0 2>/dev/null)
exit $status
