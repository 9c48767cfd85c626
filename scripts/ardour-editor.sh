#!/usr/bin/env bash
# Ardour 7's GUI, under Xvfb on a JACK dummy server, opens Flickwise's editor
# embedded in its plug-in window, the LV2 UI (through suil) and the Linux VST 2
# editor (effEditOpen on a thread of Ardour's own), and a click on implode and a
# drag on leap change values that Ardour saves in the session file (a Port
# value for LV2, param-N for VST 2). Its screenshots are
# build/ardour-gui/KIND/ardour.png; docs/editor-ardour-*.png are crops of them.
#
# Not part of make test: it drives Ardour's own windows by their places on a
# 1600 x 1000 screen (the mixer strip's plug-in entry, the memory warning's
# OK), which a new Ardour version or theme moves, and in one run of five here
# Ardour lost its JACK connection ("error communicating with the audio
# hardware") before the editor opened. A failure says as much about the script
# and the host as about the editor, which test-x11editor.sh and test-jalv.sh
# prove in make test.
#   FW_ARDOUR_GUI_KINDS  "lv2 lxvst" (default), or one of them
set -eu
cd "$(dirname "$0")/.."
root=$PWD
work=$root/build/ardour-gui
status=0
fail() {
  echo "FAIL $*"
  status=1
}
for tool in ardour ardour7-lua jackd Xvfb xdotool xwininfo import; do
  command -v $tool >/dev/null || { echo "ardour-editor: $tool is missing; make deps installs it"; exit 1; }
done
pids=()
stop() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  pids=()
}
trap stop EXIT

until_ok() { # SECONDS COMMAND...
  local end=$((SECONDS + $1))
  shift
  until "$@"; do
    [ $SECONDS -lt $end ] || return 1
    sleep 0.3
  done
}
window_named() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1; }
has_window() { [ -n "$(window_named "$1")" ]; }
editor_window() { xwininfo -root -tree 2>/dev/null | awk '/ 417x403[+]/ { w = $1 } END { print w }'; }
# Embedded: viewable, inside a parent at least its size (a VST 2 host first
# gives a 1 x 1 window, then sizes it and embeds it in its plug-in window).
has_editor() {
  local w parent size
  w=$(editor_window)
  [ -n "$w" ] || return 1
  xwininfo -id "$w" 2>/dev/null | grep -q 'Map State: IsViewable' || return 1
  parent=$(xwininfo -tree -id "$w" 2>/dev/null | awk '/Parent window id:/ { print $4 }')
  size=$(xwininfo -id "$parent" 2>/dev/null | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w " " h }')
  [ "${size% *}" -ge 417 ] 2>/dev/null && [ "${size#* }" -ge 403 ]
}

run_kind() { # lv2 | lxvst
  local kind=$1 dir=$work/$1 home type name
  home=$dir/home
  rm -rf "$dir"
  mkdir -p "$home/.config/ardour7" "$home/.cache" "$dir/vst"
  touch "$home/.config/ardour7/.a7"
  # The engine chosen once (JACK, as the first start's dialog would store it).
  cat >"$home/.config/ardour7/config" <<EOF2
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="plugin-path-lxvst" value="$dir/vst"/>
  </Config>
  <Extra>
    <AudioMIDISetup>
      <EngineStates>
        <State backend="JACK" driver="" device="" input-device="" output-device="" sample-rate="48000" buffer-size="256" n-periods="2" input-latency="0" output-latency="0" lm-input="" lm-output="" active="1" use-buffered-io="0" midi-option="" lru="1">
          <MIDIDevices/>
        </State>
      </EngineStates>
    </AudioMIDISetup>
  </Extra>
</Ardour>
EOF2
  local env=(env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache"
             XDG_DATA_HOME="$home/.local/share" LV2_PATH="$root/dist/linux/lv2:/usr/lib/lv2")
  if [ "$kind" = lv2 ]; then
    type=LV2 name=http://www.grimbolt.example/plugins/flickwise/stereo
  else
    type=LXVST name="Flickwise (stereo)"
    cp dist/linux/vst/flickwise_stereo.so "$dir/vst/"
    touch -d "@$(($(date +%s) - 10))" "$dir/vst/flickwise_stereo.so"
    "${env[@]}" LD_LIBRARY_PATH=/usr/lib/ardour7 timeout 60 /usr/lib/ardour7/ardour-vst-scanner -v \
      "$dir/vst/flickwise_stereo.so" >"$dir/scan.log" 2>&1 </dev/null || { fail "$kind: the scanner failed"; return; }
  fi
  cat >"$dir/make.lua" <<EOF2
AudioEngine:set_backend ("JACK", "", "")
local s = create_session ("$dir/session", "fw", 48000)
if not s then print ("FAIL no session") return end
local t = s:new_audio_track (2, 2, nil, 1, "fw", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front ()
local p = ARDOUR.LuaAPI.new_plugin (s, "$name", ARDOUR.PluginType.$type, "")
if p:isnil () then print ("FAIL no plug-in") else print ("inserted", t:add_processor_by_index (p, 0, nil, true)) end
s:save_state ("", false, false, false, false, false)
close_session ()
EOF2
  "${env[@]}" timeout -k 5 120 ardour7-lua "$dir/make.lua" >"$dir/make.log" 2>&1 </dev/null || true
  grep -qE "^inserted[[:space:]]+0" "$dir/make.log" || { fail "$kind: the session was not made: $(grep FAIL "$dir/make.log")"; return; }

  # No memory-lock warning: the limit is lifted for Ardour alone.
  ( ulimit -l unlimited 2>/dev/null || true; exec "${env[@]}" ardour -n -a "$dir/session/fw.ardour" ) \
    >"$dir/ardour.log" 2>&1 </dev/null &
  pids+=($!)
  if ! until_ok 90 has_window '^Ardour$|^fw$|Mixer|Editor'; then
    fail "$kind: Ardour's window did not open"
    import -window root "$dir/failed.png" 2>/dev/null || true
    return
  fi
  # The memory-lock warning, when it comes: its OK sits at its bottom right.
  dismiss_warning() {
    local w size
    # A nameless top-level window of Ardour's, dialog-sized.
    read -r w size < <(xwininfo -root -children 2>/dev/null |
      awk '/has no name/ && /ardour/ { split($0, a, ")  "); split(a[2], g, "[x+]");
        if (g[1] > 300 && g[1] < 800 && g[2] > 120 && g[2] < 300) { print $1, g[1] "x" g[2]; exit } }') || true
    [ -n "${w:-}" ] || return 1
    xdotool mousemove --sync --window "$w" $((${size%x*} - 55)) $((${size#*x} - 23)) click 1
  }
  until_ok 20 dismiss_warning || true
  # The mixer, then a double-click on the strip's plug-in (its first processor).
  xdotool key --window "$(window_named '.')" alt+m
  local opened=no i
  for i in 1 2 3; do
    xdotool mousemove 331 206 click --repeat 2 --delay 80 1
    # Ardour opens a Linux VST 2 editor on a thread of its own: give it time.
    if until_ok 20 has_editor; then opened=yes; break; fi
    xdotool mousemove 1326 71 click 1 # the Mix button, should alt+m have gone elsewhere
  done
  if [ $opened = no ]; then
    fail "$kind: no 417x403 editor appeared in Ardour"
    import -window root "$dir/failed.png" 2>/dev/null || true
    return
  fi
  local editor
  editor=$(editor_window)
  xwininfo -root -tree >"$dir/windows.txt" 2>/dev/null || true
  echo "ok   $kind: Ardour embeds the editor at 417x403 (window $editor)"
  xdotool mousemove --sync --window "$editor" 325 160 click 1
  xdotool mousemove --sync --window "$editor" 89 250 mousedown 1
  for y in 200 150 110; do xdotool mousemove --sync --window "$editor" 89 $y; done
  xdotool mouseup 1
  local file=$dir/session/fw.ardour before
  before=$(stat -c %Y "$file")
  saved() { [ "$(stat -c %Y "$file")" != "$before" ] && grep -q 'implode\|param-2' "$file"; }
  local tries=0
  until saved; do
    xdotool key --window "$(window_named '.')" ctrl+s
    tries=$((tries + 1))
    [ $tries -lt 20 ] || break
    sleep 1
  done
  # After the save: by then the editor has been idled many times and drawn.
  import -window root "$dir/ardour.png" 2>/dev/null || true
  if [ "$kind" = lv2 ]; then
    local implode leap
    implode=$(grep -o '<Port symbol="implode" value="[^"]*"' "$file" | grep -o 'value="[^"]*"' || true)
    leap=$(grep -o '<Port symbol="leap" value="[^"]*"' "$file" | grep -o 'value="[^"]*"' || true)
    case $implode in 'value="1"' | 'value="1.0001'*) echo "ok   lv2: Ardour saved implode on: $implode" ;;
      *) fail "lv2: the session holds implode $implode" ;; esac
    case $leap in 'value="0.8'* | 'value="0.79999'*) echo "ok   lv2: Ardour saved leap $leap" ;;
      *) fail "lv2: the session holds leap $leap" ;; esac
  else
    local implode leap
    implode=$(grep -o 'param-2="[^"]*"' "$file" | head -1 || true)
    leap=$(grep -o 'param-0="[^"]*"' "$file" | head -1 || true)
    case $implode in 'param-2="1.0001'*) echo "ok   lxvst: Ardour saved implode on: $implode" ;;
      *) fail "lxvst: the session holds implode $implode" ;; esac
    case $leap in 'param-0="0.8'* | 'param-0="0.79999'*) echo "ok   lxvst: Ardour saved leap $leap" ;;
      *) fail "lxvst: the session holds leap $leap" ;; esac
  fi
  stop
}

rm -rf "$work"
mkdir -p "$work"
for kind in ${FW_ARDOUR_GUI_KINDS:-lv2 lxvst}; do
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
  pids+=($!)
  read -r n <"$fifo" || true
  rm -f "$fifo"
  export DISPLAY=:$n JACK_DEFAULT_SERVER=fw-ardour-gui-$$
  setsid jackd -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 >"$work/jackd-$kind.log" 2>&1 &
  pids+=($!)
  until_ok 20 jack_lsp >/dev/null 2>&1 || { fail "$kind: JACK did not start"; stop; continue; }
  run_kind "$kind"
  stop
done
if [ $status -eq 0 ]; then echo "Ardour editor check passed"; else echo "Ardour editor check FAILED"; fi
exit $status
