#!/usr/bin/env bash
# Fails when a C++ file of the tree differs from what clang-format makes of it with the tree's
# .clang-format. `scripts/check-format.sh --fix` formats them in place instead.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t sources < <(git ls-files -- '*.cpp' '*.h' '*.hpp' '*.mm' ':!:fuzz/corpus/**' ':!:tests/fixtures/**')
if [ "${1:-}" = "--fix" ]; then
    clang-format -i "${sources[@]}"
    exit 0
fi
unformatted=()
for source in "${sources[@]}"; do
    if ! clang-format --dry-run -Werror "$source" >/dev/null 2>&1; then
        unformatted+=("$source")
    fi
done
if [ ${#unformatted[@]} -gt 0 ]; then
    echo "Not formatted as .clang-format asks (scripts/check-format.sh --fix formats them):"
    printf '  %s\n' "${unformatted[@]}"
    exit 1
fi
echo "Formatting holds (${#sources[@]} files)."
