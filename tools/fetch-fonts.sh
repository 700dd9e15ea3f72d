#!/usr/bin/env bash
# Fetches the DM Sans TrueType files from the npm registry into resources/fonts/.
# They are embedded in the plug-in but not committed.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dest="$here/resources/fonts"
version="0.4.2"
if [[ -s "$dest/DMSans-Regular.ttf" && -s "$dest/DMSans-Bold.ttf" ]]; then
    exit 0
fi
command -v npm >/dev/null || { echo "fetch-fonts: npm is needed to fetch the DM Sans fonts" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
(cd "$work" && npm pack --silent "@expo-google-fonts/dm-sans@$version" >/dev/null)
tar -xzf "$work"/expo-google-fonts-dm-sans-*.tgz -C "$work"
mkdir -p "$dest"
cp "$work/package/400Regular/DMSans_400Regular.ttf" "$dest/DMSans-Regular.ttf"
cp "$work/package/700Bold/DMSans_700Bold.ttf" "$dest/DMSans-Bold.ttf"
[[ -f "$work/package/LICENSE" ]] && cp "$work/package/LICENSE" "$dest/LICENSE-package.txt" || true
echo "fetch-fonts: DM Sans $version in $dest"
