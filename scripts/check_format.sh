#!/usr/bin/env bash
# Checks that every C++ file of the tree (tracked, or new and not ignored) follows the one
# style, .clang-format at the root. On a difference it lists the files and prints the command
# that fixes them. Installs clang-format through scripts/setup.sh when it is missing.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

if ! command -v clang-format >/dev/null 2>&1; then
  "$root/scripts/setup.sh"
fi

files=()
while IFS= read -r f; do
  [ -f "$f" ] && files+=("$f")
done < <(git ls-files --cached --others --exclude-standard -- '*.h' '*.cpp' | sort -u)
[ ${#files[@]} -eq 0 ] && exit 0

if report="$(clang-format --dry-run --Werror "${files[@]}" 2>&1)"; then
  exit 0
fi

# Warnings start with "<file>:<line>:<column>:"; anything else is a failure of the tool itself.
bad="$(printf '%s\n' "$report" | grep -oE '^[^:]+\.(h|cpp):[0-9]+:[0-9]+: ' | cut -d: -f1 | sort -u)"
if [ -z "$bad" ]; then
  printf '%s\n' "$report" >&2
  echo "clang-format failed (see above)" >&2
  exit 1
fi
echo "These files differ from .clang-format ($(clang-format --version)):" >&2
printf '  %s\n' $bad >&2
echo "Fix them with:" >&2
echo "  cd '$root' && clang-format -i $(echo $bad)" >&2
exit 1
