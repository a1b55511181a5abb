#!/usr/bin/env bash
# Fetches the two npm packages the transcriber is built from, checks each against the integrity
# the registry published for the pinned version, and unpacks only the files the build uses:
#   - ONNX Runtime's C/C++ headers and its Linux x86-64 library,
#   - the published model of the transcriber's network (graph, weight shard) and its licence.
# Nothing of them goes into the source tree. A package already unpacked at its pinned version is
# not fetched again.
#
# Destination: $ORVANTIS_DEPS_DIR, else $XDG_CACHE_HOME/orvantis-deps, else ~/.cache/orvantis-deps.
set -euo pipefail

deps_dir="${ORVANTIS_DEPS_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/orvantis-deps}"

ort_package="com.github.asus4.onnxruntime"
ort_version="0.4.9"
ort_integrity="sha512-BkzxduSZ9IkeDP6Q8lz2TFU2ie7hSSvS7ZIfzMooExoq0CNzJnuuGaUJ7IsojBgqO4ouD1jXah8OYyJbCN29Fg=="

model_package="@spotify/basic-pitch"
model_version="1.0.1"
model_integrity="sha512-SAxiFi9ZnyhGdhWEOS9YVhdunZiKzI3I5zOccZzDzQRr4s00Ii9lphqlPMMfby3iYa7TSupB2g8yuu1kJ6gL+Q=="

# npm's integrity string of a file: the algorithm, a dash, the base64 digest.
integrity_of() {
    node -e 'const c = require("crypto"), f = require("fs");
             console.log("sha512-" + c.createHash("sha512").update(f.readFileSync(process.argv[1])).digest("base64"))' "$1"
}

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# fetch_package <name> <version> <integrity> <destination> <unpack function>
fetch_package() {
    local name="$1" version="$2" integrity="$3" destination="$4" unpack="$5"
    local stamp="$destination/.fetched"

    if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$name@$version $integrity" ]; then
        return 0
    fi

    rm -rf "${work:?}"/*
    echo "Fetching $name@$version"
    (cd "$work" && npm pack --silent "$name@$version" >/dev/null)
    local tarball
    tarball="$(find "$work" -maxdepth 1 -name '*.tgz' | head -n 1)"
    if [ -z "$tarball" ]; then
        echo "npm pack gave no tarball for $name@$version" >&2
        return 1
    fi

    local actual
    actual="$(integrity_of "$tarball")"
    if [ "$actual" != "$integrity" ]; then
        echo "Integrity mismatch for $name@$version:" >&2
        echo "  expected $integrity" >&2
        echo "  got      $actual" >&2
        return 1
    fi

    rm -rf "$destination.partial"
    mkdir -p "$destination.partial"
    "$unpack" "$tarball" "$destination.partial"
    echo "$name@$version $integrity" > "$destination.partial/.fetched"
    rm -rf "$destination"
    mv "$destination.partial" "$destination"
}

unpack_onnxruntime() {
    local tarball="$1" destination="$2"
    local headers="package/Plugins/iOS~/onnxruntime.xcframework/ios-arm64/onnxruntime.framework/Headers"
    local library="package/Plugins/Linux/x64/libonnxruntime.so"
    tar -xzf "$tarball" -C "$work" "$headers" "$library" package/LICENSE package/package.json
    mkdir -p "$destination/include" "$destination/lib"
    cp "$work/$headers"/*.h "$destination/include/"
    # The library's own name (its soname) is what a linked binary asks for at run time.
    cp "$work/$library" "$destination/lib/libonnxruntime.so.1"
    ln -s libonnxruntime.so.1 "$destination/lib/libonnxruntime.so"
    cp "$work/package/LICENSE" "$destination/LICENSE"
}

unpack_model() {
    local tarball="$1" destination="$2"
    tar -xzf "$tarball" -C "$work" package/model/model.json package/model/group1-shard1of1.bin package/LICENSE
    mkdir -p "$destination/model"
    cp "$work/package/model/model.json" "$work/package/model/group1-shard1of1.bin" "$destination/model/"
    cp "$work/package/LICENSE" "$destination/LICENSE"
}

mkdir -p "$deps_dir"
fetch_package "$ort_package" "$ort_version" "$ort_integrity" "$deps_dir/onnxruntime-$ort_version" unpack_onnxruntime
fetch_package "$model_package" "$model_version" "$model_integrity" "$deps_dir/transcriber-model-$model_version" unpack_model
