#!/usr/bin/env bash
# Makes the README's pictures of the program from headless runs of a built
# appgen, through the same VGA renderer the window uses:
#
#   tools/screenshots.sh [APPGEN]     (default: build/appgen)
#
# writes docs/pictures/menu.png, form.png, help.png and exit.png.
set -euo pipefail
cd "$(dirname "$0")/.."

appgen=$(realpath "${1:-build/appgen}")
out=docs/pictures
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

# shot NAME PICTURE SCRIPT: runs SCRIPT and keeps PICTURE (snap-1.png, or
# final.png for the screen the program ends on) as NAME.png.
shot() {
    local name=$1 picture=$2 script=$3
    mkdir -p "$work/$name"
    # A script that is used up ends the run with 124; that is expected here.
    (cd "$work/$name" && "$appgen" --headless --png --keys "$script" >/dev/null) || true
    if [[ ! -f "$work/$name/$picture" ]]; then
        echo "screenshots.sh: the $name run left no $picture" >&2
        exit 1
    fi
    cp "$work/$name/$picture" "$out/$name.png"
    echo "$out/$name.png"
}

shot menu snap-1.png 'Down Down Snap'
shot form snap-1.png 'Enter "NEXUS NiNE" Down "CoRE-DuMP, ZOR" Down "LONG BEACH, CA" Snap'
shot help snap-1.png 'Enter F1 Snap'
shot exit final.png 'Alt-X'
