#!/usr/bin/env bash
# The LV2 UI in a real host: jalv.gtk3 embeds it through suil's X11-in-GTK3
# wrapper, on a JACK server with the dummy driver and an Xvfb display of this
# script's own. The UI must embed at 417 x 403; a click on implode must switch
# it on and a drag on leap change it, as the host reads them back: jalv's
# Save Preset writes every control's value to a preset bundle (in the dialog's
# folder, $HOME, not ~/.lv2).
#   FW_JALV_VARIANT  stereo (default) or mono
set -eu
cd "$(dirname "$0")/.."
root=$PWD
variant=${FW_JALV_VARIANT:-stereo}
uri=http://www.grimbolt.example/plugins/flickwise/$variant
work=$root/build/jalv
status=0
fail() {
  echo "FAIL $*"
  status=1
}
for tool in jalv.gtk3 jackd Xvfb xdotool xwininfo; do
  command -v $tool >/dev/null || { echo "test-jalv: $tool is missing; make deps installs it"; exit 1; }
done
[ -f "$root/dist/linux/lv2/flickwise_$variant.lv2/flickwise_ui.so" ] ||
  { echo "FAIL test-jalv: dist/linux/lv2/flickwise_$variant.lv2/flickwise_ui.so is missing; run make build"; exit 1; }
rm -rf "$work"
mkdir -p "$work/home"
export HOME=$work/home LV2_PATH=$root/dist/linux/lv2:/usr/lib/lv2 LC_ALL=C
pids=()
stop() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
}
trap stop EXIT

fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
pids+=($!)
read -r n <"$fifo" || true
rm -f "$fifo"
[ -n "$n" ] || { echo "test-jalv: Xvfb did not start"; exit 1; }
export DISPLAY=:$n
export JACK_DEFAULT_SERVER=fw-jalv-$$
setsid jackd -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 &
pids+=($!)

# until SECONDS COMMAND...: runs COMMAND until it succeeds or the time is up.
until_ok() {
  local end=$((SECONDS + $1))
  shift
  until "$@"; do
    [ $SECONDS -lt $end ] || return 1
    sleep 0.2
  done
}
until_ok 20 jack_lsp >/dev/null 2>&1 || { fail "the JACK server did not start: $(tail -3 "$work/jackd.log")"; exit 1; }

jalv.gtk3 --jack-name fw-jalv "$uri" >"$work/jalv.log" 2>&1 </dev/null &
jalv=$!
pids+=($jalv)

# The embedded UI: the innermost 417 x 403 window in the tree (jalv's own
# window and suil's socket around it take the UI's size).
editor_window() {
  xwininfo -root -tree 2>/dev/null | awk '/ 417x403[+]/ { w = $1 } END { print w }'
}
has_editor() { [ -n "$(editor_window)" ]; }
if ! until_ok 30 has_editor; then
  fail "no 417x403 window appeared in jalv.gtk3:"
  xwininfo -root -tree | grep -E '[0-9]+x[0-9]+\+' | head -20 | sed 's/^/       /'
  sed 's/^/       /' "$work/jalv.log" | tail -20
  exit 1
fi
editor=$(editor_window)
geometry=$(xwininfo -id "$editor" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
if [ "$geometry" = 417x403 ]; then echo "ok   the UI embeds at 417x403 (window $editor)"; else fail "the UI is $geometry"; fi
import -window root "$work/jalv.png" 2>/dev/null || true

# A click on implode's centre, then a drag on leap from row 250 up to row 110.
xdotool mousemove --sync --window "$editor" 325 160 click 1
xdotool mousemove --sync --window "$editor" 89 250 mousedown 1
for y in 230 200 170 140 110; do xdotool mousemove --sync --window "$editor" 89 $y; done
xdotool mouseup 1

# Presets > Save Preset, from the keyboard, in jalv's own window.
top=$(xdotool search --pid "$jalv" --onlyvisible --name . 2>/dev/null | head -1)
[ -n "$top" ] || { fail "jalv.gtk3 has no visible window"; exit 1; }
xdotool windowfocus --sync "$top" 2>/dev/null || xdotool windowfocus "$top"
xdotool key F10 Right Down Return
dialog=""
until_ok 10 sh -c 'xdotool search --onlyvisible --name "Save Preset" >/dev/null' &&
  dialog=$(xdotool search --onlyvisible --name "Save Preset" | head -1)
[ -n "$dialog" ] || { fail "jalv's Save Preset dialog did not open"; exit 1; }
# The name field, then Save (which GTK enables once it has seen the name, so
# it is pressed until the preset is there); the dialog saves into its
# folder, $HOME.
xdotool mousemove --sync --window "$dialog" 500 25 click 1
xdotool type --delay 20 fwcheck
import -window root "$work/jalv-dialog.png" 2>/dev/null || true
preset() { ls "$HOME"/*fwcheck*.preset.lv2/*.ttl 2>/dev/null | grep -v manifest | head -1; }
save_and_look() {
  [ -n "$(preset)" ] && return 0
  xdotool mousemove --window "$dialog" 1046 798 click 1 2>/dev/null || true
  [ -n "$(preset)" ]
}
if ! until_ok 20 save_and_look; then
  fail "jalv saved no preset in $HOME"
  exit 1
fi
file=$(preset)
import -window root "$work/jalv-after.png" 2>/dev/null || true
# value SYMBOL: the value the preset holds for the control.
value() {
  tr '\n' ' ' <"$file" | grep -oE "lv2:symbol \"$1\"[[:space:]]*;[[:space:]]*pset:value [-0-9.e]+" | grep -oE '[-0-9.e]+$'
}
implode=$(value implode || true)
leap=$(value leap || true)
polarize=$(value polarize || true)
if [ "$implode" = 1.0001 ] || [ "$implode" = 1.00010002 ]; then echo "ok   implode is on in the host: $implode"
else fail "implode in the saved preset is '${implode}', not 1.0001"; fi
case $leap in 0.8|0.800000*|0.79999*) echo "ok   leap follows the drag in the host: $leap" ;;
  *) fail "leap in the saved preset is '${leap}', not 0.8 (the drag's end at row 110)" ;; esac
if [ "$polarize" = 0.5 ]; then echo "ok   polarize untouched: $polarize"; else fail "polarize is '${polarize}', not 0.5"; fi
if [ $status -eq 0 ]; then echo "jalv test passed"; else echo "jalv test FAILED"; fi
exit $status
