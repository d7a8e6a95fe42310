#!/usr/bin/env bash
# The window speaks the system's language, the command line stays English: under a Russian
# locale the save dialog is titled in Russian, under an English or a German one in English, and
# the chart's menu under a German one is drawn as under an English one, key names included;
# --help and the messages of --export are English under either, and the stored caption stays
# "Form1".
source "$(dirname "$0")/lib.sh"
program=$1

# The language comes from LANG alone here.
unset LANGUAGE LC_ALL LC_MESSAGES
ru() { env LANG=ru_RU.UTF-8 "$@"; }
en() { env LANG=en_GB.UTF-8 "$@"; }

# The command line, under Russian.
ru "$program" --help >"$E2E_TMP/help.txt" 2>&1 || fail "--help failed"
grep -q '^Usage: derivplot' "$E2E_TMP/help.txt" || fail "--help under Russian: $(head -n1 "$E2E_TMP/help.txt")"
en "$program" --help | cmp -s - "$E2E_TMP/help.txt" || fail "--help differs between Russian and English"
ru "$program" --export "$E2E_TMP/missing/chart.png" 2>"$E2E_TMP/err.txt" && fail "--export into a missing folder succeeded"
# The command line's own form, not the window's sentence: lower case, ASCII quotes, no full stop.
grep -qx 'derivplot: cannot write ".*/missing/chart.png": the folder ".*/missing" does not exist' \
    "$E2E_TMP/err.txt" || fail "--export under Russian: $(cat "$E2E_TMP/err.txt")"
# The system's own words for an error too, where a Russian locale is installed.
ru "$program" --export /proc/chart.png 2>"$E2E_TMP/err.txt" && fail "--export into /proc succeeded"
LC_ALL=C grep -q '[^[:print:]]' "$E2E_TMP/err.txt" && fail "--export under Russian: $(cat "$E2E_TMP/err.txt")"
ru "$program" --export "$E2E_TMP/chart.bmp" 2>"$E2E_TMP/err.txt" && fail "--export .bmp succeeded"
grep -q 'unknown extension' "$E2E_TMP/err.txt" || fail "--export .bmp under Russian: $(cat "$E2E_TMP/err.txt")"

start_x

# The save dialog's title by language.
dialog_title() {
    local lang=$1 expected=$2
    LANG=$lang start_program "$program" "$lang.log" 2>/dev/null
    [ "$(xdotool getwindowname "$id")" = "Form1" ] || fail "$lang: the caption is '$(xdotool getwindowname "$id")'"
    type_into "$id" ctrl+s
    dialog=""
    poll 30 find_dialog "$expected" ||
        fail "$lang: no dialog titled '$expected'; windows: $(wmctrl -l | cut -c 15-)"
    # Esc closes the dialog as it goes down, so it comes up on the main window (see type_into).
    wait_focus "$((dialog))" || fail "$lang: the dialog did not take the keyboard focus"
    wait_idle
    type_into "$((dialog))" Escape
    poll 30 no_dialog "$expected" || fail "$lang: Esc left the dialog open"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
}
# Sets $dialog to the id of the program's window titled $1, if there is one. wmctrl reads the
# UTF-8 title (_NET_WM_NAME) that xdotool's search does not.
find_dialog() {
    dialog=$(wmctrl -lp | awk -v t="$1" -v p="$pid" '{
        id = $1; owner = $3; $1 = $2 = $3 = $4 = ""; sub(/^ +/, ""); if ($0 == t && owner == p) print id }')
    [ -n "$dialog" ]
}
no_dialog() { ! find_dialog "$1"; }
dialog_title en_GB.UTF-8 "Save chart"
dialog_title ru_RU.UTF-8 "Сохранение графика"
# No texts for German: the window, the dialog included, is English.
dialog_title de_DE.UTF-8 "Save chart"

# The chart's menu as drawn, its keys' names included: the same pixels under a German locale as
# under an English one (Qt's German texts would write "Strg+C" beside "Copy image"), other ones
# under a Russian locale.
menu_picture() {
    local lang=$1 menu
    LANG=$lang start_program "$program" "menu-$lang.log" 2>/dev/null
    type_into "$id" Menu
    menu=$(wait_popup) || fail "$lang: the Menu key opened no menu"
    shot "$menu" "$E2E_TMP/menu-$lang.png"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
}
menu_picture en_US.UTF-8
menu_picture de_DE.UTF-8
menu_picture ru_RU.UTF-8
[ "$(diff_pixels "$E2E_TMP/menu-en_US.UTF-8.png" "$E2E_TMP/menu-de_DE.UTF-8.png")" = 0 ] ||
    fail "the menu under a German locale is drawn unlike the English one"
[ "$(diff_pixels "$E2E_TMP/menu-en_US.UTF-8.png" "$E2E_TMP/menu-ru_RU.UTF-8.png")" != 0 ] ||
    fail "the menu under a Russian locale is drawn as the English one"
echo "languages test passed"
