#!/usr/bin/env bash
# The fetch script against a stand-in npm: a tarball that does not match the pinned integrity is
# refused and nothing is unpacked; packages already unpacked at their pinned version are not
# fetched again.
set -euo pipefail

script="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/bin"
cat > "$work/bin/npm" <<'FAKE'
#!/usr/bin/env bash
echo "$*" >> "$NPM_CALLS"
[ "${NPM_FAILS:-0}" = 1 ] && exit 1
mkdir -p package && echo "not the published package" > package/README
tar -czf stand-in.tgz package
FAKE
chmod +x "$work/bin/npm"
export PATH="$work/bin:$PATH" NPM_CALLS="$work/calls"

# A tarball of other content: refused, nothing left behind.
export ORVANTIS_DEPS_DIR="$work/deps"
if "$script" > "$work/out" 2>&1; then
    echo "a tarball with the wrong integrity was accepted"; exit 1
fi
grep -q "Integrity mismatch for com.github.asus4.onnxruntime@0.4.9" "$work/out" || { cat "$work/out"; exit 1; }
if [ -e "$work/deps/onnxruntime-0.4.9" ] || [ -e "$work/deps/onnxruntime-0.4.9.partial" ]; then
    echo "a refused package was unpacked"; exit 1
fi

# Both packages in place at their pinned versions: npm is not asked again.
mkdir -p "$work/deps/onnxruntime-0.4.9" "$work/deps/transcriber-model-1.0.1"
stamp_of() { sed -n "s/^$1_integrity=\"\(.*\)\"$/\1/p" "$script"; }
echo "com.github.asus4.onnxruntime@0.4.9 $(stamp_of ort)" > "$work/deps/onnxruntime-0.4.9/.fetched"
echo "@spotify/basic-pitch@1.0.1 $(stamp_of model)" > "$work/deps/transcriber-model-1.0.1/.fetched"
rm -f "$work/calls"
NPM_FAILS=1 "$script"
if [ -e "$work/calls" ]; then
    echo "npm was asked for packages already in place: $(cat "$work/calls")"; exit 1
fi
echo "ok"
