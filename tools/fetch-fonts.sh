#!/usr/bin/env bash
# Fetches the DM Sans TrueType files and their licence (SIL Open Font License 1.1) from the npm
# registry into resources/fonts/. They are embedded in the plug-in but not committed. The package
# with the static TrueType files ships only its own MIT licence; the OFL text comes from the
# @fontsource package of the same typeface.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dest="$here/resources/fonts"
version="0.4.2"
ofl_version="5.3.0"
if [[ -s "$dest/DMSans-Regular.ttf" && -s "$dest/DMSans-Bold.ttf" && -s "$dest/OFL.txt" ]]; then
    exit 0
fi
command -v npm >/dev/null || { echo "fetch-fonts: npm is needed to fetch the DM Sans fonts" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$dest"
if [[ ! -s "$dest/DMSans-Regular.ttf" || ! -s "$dest/DMSans-Bold.ttf" ]]; then
    (cd "$work" && npm pack --silent "@expo-google-fonts/dm-sans@$version" >/dev/null)
    tar -xzf "$work"/expo-google-fonts-dm-sans-*.tgz -C "$work"
    cp "$work/package/400Regular/DMSans_400Regular.ttf" "$dest/DMSans-Regular.ttf"
    cp "$work/package/700Bold/DMSans_700Bold.ttf" "$dest/DMSans-Bold.ttf"
    [[ -f "$work/package/LICENSE" ]] && cp "$work/package/LICENSE" "$dest/LICENSE-package.txt" || true
    echo "fetch-fonts: DM Sans $version in $dest"
fi
if [[ ! -s "$dest/OFL.txt" ]]; then
    mkdir "$work/ofl"
    (cd "$work/ofl" && npm pack --silent "@fontsource/dm-sans@$ofl_version" >/dev/null)
    tar -xzf "$work"/ofl/fontsource-dm-sans-*.tgz -C "$work/ofl" package/LICENSE
    grep -q "SIL OPEN FONT LICENSE Version 1.1" "$work/ofl/package/LICENSE" \
        || { echo "fetch-fonts: @fontsource/dm-sans@$ofl_version has no OFL 1.1 text in its LICENSE" >&2; exit 1; }
    cp "$work/ofl/package/LICENSE" "$dest/OFL.txt"
    echo "fetch-fonts: the DM Sans licence (OFL 1.1) in $dest/OFL.txt"
fi
