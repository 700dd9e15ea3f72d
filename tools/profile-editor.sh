#!/usr/bin/env bash
# Instructions of a host's open of the window (the editor made and shown, then its first paint of
# the whole window, with JUCE's software renderer) at window scales 1 and 2, counted by callgrind:
# the first open of a process, with what it spends on the scan of the installed fonts and on
# decoding images, and a later open.
#
#   tools/profile-editor.sh [build-folder] [later-opens]     (defaults: build-profile-editor, 3)
set -euo pipefail

build="${1:-build-profile-editor}"
later="${2:-3}"

# shellcheck source=tools/callgrind.sh
source "$(dirname "${BASH_SOURCE[0]}")/callgrind.sh"
driver="$(profileDriver "$build" hlvd_profile_editor)"

fonts='FTTypefaceList::scanFontPaths'
decoding='ImageFileFormat::loadFrom'
million() { awk -v a="$1" -v b="${2:-1}" 'BEGIN { printf "%.1f M", a / b / 1e6 }'; }

for scale in 1 2; do
    callgrindRun "$work/first.out" '*profiledFirstOpen*' "$driver" open "$scale" 1
    inclusiveCounts "$work/first.out" >"$work/first"
    callgrindRun "$work/later.out" '*profiledLaterOpens*' "$driver" open "$scale" $((later + 1))
    inclusiveCounts "$work/later.out" >"$work/later"
    printf 'scale %s: first open %s (font scan %s, image decoding %s); later open %s (image decoding %s)\n' \
        "$scale" "$(million "$(largestOf "$work/first" 'profiledFirstOpen')")" \
        "$(million "$(largestOf "$work/first" "$fonts")")" "$(million "$(largestOf "$work/first" "$decoding")")" \
        "$(million "$(largestOf "$work/later" 'profiledLaterOpens')" "$later")" \
        "$(million "$(largestOf "$work/later" "$decoding")" "$later")"
done
