#!/usr/bin/env bash
# shellcheck disable=SC2317  # the wait_for conditions and the exit hook look unused
# Proves both 32-bit DLLs in a real host. LMMS renders test projects through
# each DLL, and every frame of every render must equal the reference model run
# on LMMS's dry render of the same input. Then LMMS's GUI opens each DLL's
# editor under Xvfb, and a screenshot of the plug-in window must show the
# editor's picture, with the leap fader set from the project; a DLL without an
# editor fails. LMMS gets its own config, home and Wine prefix under build/lmms;
# the user's ~/.lmmsrc.xml is never read or written.
#   FW_NATIVE_BUILD, FW_WIN32_BUILD  build trees to take the helpers from
#                                    (default build/native and build/win32)
set -eu
scripts=$(cd "$(dirname "$0")" && pwd)
cd "$scripts/.."
root=$PWD
native=$(cd "${FW_NATIVE_BUILD:-build/native}" && pwd)
win32=$(cd "${FW_WIN32_BUILD:-build/win32}" && pwd)
check=$native/tests/lmms/lmms_check
helpers=$win32/tests/lmms/win
dist=$root/dist/win32
resources=$root/editor/flickwise.rc
work=$root/build/lmms
run=$work/run
status=0

fail() {
  echo "FAIL $*"
  status=1
}

for f in "$check" "$resources" "$helpers/vst_flags.exe" "$dist/flickwise_stereo.dll" "$dist/flickwise_mono.dll"; do
  [ -f "$f" ] || { echo "test-lmms: $f is missing; run make build"; exit 1; }
done
for tool in lmms xdotool xwd Xvfb wine; do
  command -v $tool >/dev/null || { echo "test-lmms: $tool is missing; make deps installs it"; exit 1; }
done

rm -rf "$run"
mkdir -p "$run/vst" "$run/home" "$run/work"
chmod 700 "$run/home"
cp "$dist"/flickwise_stereo.dll "$dist"/flickwise_mono.dll "$run/vst/"

# shellcheck source=params.sh
. "$scripts/params.sh"
# shellcheck source=wine-env.sh
. "$scripts/wine-env.sh"
# shellcheck source=host-retry.sh
. "$scripts/host-retry.sh"
lmms_pid=""
stop_lmms() {
  if [ -n "$lmms_pid" ]; then kill "$lmms_pid" 2>/dev/null || true; fi
}
fw_at_exit stop_lmms
fw_wine_up "$work/wineprefix" "$win32/tools/keepalive/keepalive.exe"

# LMMS rewrites its config on exit, so every run gets a fresh copy. The dummy
# audio device keeps the GUI from stopping at its audio set-up dialog; without
# auto-quit, effects keep running through silence.
write_config() {
  cat >"$1" <<EOF
<?xml version="1.0"?>
<!DOCTYPE lmms-config-file>
<lmms version="1.2.2">
  <app configured="1" nomsgaftersetup="1" nommpz="1"/>
  <mixer audiodev="Dummy (no sound output)" mididev="Dummy (no MIDI support)"/>
  <ui disableautoquit="1" vstembedmethod="none" enableautosave="0"/>
  <paths vstdir="$run/vst/" workingdir="$run/work/"/>
</lmms>
EOF
}

# write_project FILE DLL GUIVISIBLE [leap=V] [polarize=V] [implode=V]
# An empty DLL gives the dry project: the same track with no effect.
write_project() {
  local file=$1 dll=$2 gui=$3 params="" n=0 fx="" arg name index
  shift 3
  for arg in "$@"; do
    name=${arg%%=*}
    index=$(fw_param_index "$name")
    params="$params param$n=\"$index:$name:${arg#*=}\""
    n=$((n + 1))
  done
  if [ -n "$dll" ]; then
    fx="<effect name=\"vsteffect\" on=\"1\" wet=\"1\" gate=\"0\" autoquit=\"1\" autoquit_numerator=\"4\"
              autoquit_denominator=\"4\" syncmode=\"0\">
        <vsteffectcontrols guivisible=\"$gui\" plugin=\"$dll\" numparams=\"$n\"$params/>
        <key><attribute name=\"file\" value=\"$dll\"/></key>
      </effect>"
  fi
  cat >"$file" <<EOF
<?xml version="1.0"?>
<!DOCTYPE lmms-project>
<lmms-project version="1.0" creator="LMMS" creatorversion="1.2.2" type="song">
  <head bpm="120" timesig_numerator="4" timesig_denominator="4" mastervol="100" masterpitch="0"/>
  <song>
    <trackcontainer type="song">
      <track type="2" name="signal" muted="0" solo="0">
        <sampletrack vol="100" pan="0" fxch="0">
          <fxchain numofeffects="$([ -n "$dll" ] && echo 1 || echo 0)" enabled="1">
      $fx
          </fxchain>
        </sampletrack>
        <sampletco pos="0" len="192" muted="0" src="$run/signal.wav"/>
      </track>
    </trackcontainer>
    <fxmixer>
      <fxchannel num="0" name="Master" volume="1" muted="0" soloed="0">
        <fxchain numofeffects="0" enabled="0"/>
      </fxchannel>
    </fxmixer>
  </song>
</lmms-project>
EOF
}

# LMMS with a home of its own, so nothing lands in the user's.
lmms_run() {
  HOME=$run/home XDG_CONFIG_HOME=$run/home/.config XDG_DATA_HOME=$run/home/.local/share \
    XDG_RUNTIME_DIR=$run/home "$@"
}

elapsed() { # START -> seconds since START, from $EPOCHREALTIME values
  awk -v a="$1" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.2f", b - a }'
}

# render_attempt NAME: one LMMS render of $run/NAME.mmp. LMMS 1.2 now and
# then aborts on its way out, a plug-in in the project or not ("QThread:
# Destroyed while thread is still running"): such a run ends host-side (75,
# see host-retry.sh). Any other failure is final.
render_attempt() {
  local name=$1 rc=0
  # -x 1: no oversampling, which would resample; -a: 32-bit float samples.
  # A render takes about half a second; the limit only stops a hung one.
  lmms_run timeout -k 5 120 lmms --allowroot -c "$run/$name-rc.xml" render "$run/$name.mmp" \
    -f wav -a -s 44100 -x 1 -o "$run/$name.wav" >"$run/$name.log" 2>&1 </dev/null || rc=$?
  if [ $rc -eq 134 ] && grep -q 'QThread: Destroyed while thread is still running' "$run/$name.log"; then
    echo "host-side: LMMS aborted on its way out (QThread), see $run/$name.log"
    return 75
  fi
  [ $rc -eq 0 ] || echo "lmms failed or hung (status $rc), see $run/$name.log"
  return $rc
}

# render NAME DLL [params...]: renders the project into $run/NAME.wav.
render() {
  local name=$1 dll=$2 t0
  shift 2
  write_project "$run/$name.mmp" "$dll" 0 "$@"
  write_config "$run/$name-rc.xml"
  t0=$EPOCHREALTIME
  if ! fw_host_run "test-lmms: render $name" "$run/$name.attempt" render_attempt "$name"; then
    fail "render $name: $(tail -n 1 "$run/$name.attempt")"
    return 1
  fi
  echo "render $name: $(elapsed "$t0") s"
  # LMMS still renders, dry, and exits 0; the audio check catches that too.
  if grep -q 'could not be loaded' "$run/$name.log"; then
    fail "render $name: LMMS could not load $dll, see $run/$name.log"
  fi
}

# Settings per render: name, then the parameters the project sets. Unset ones
# keep the plug-in's defaults.
cases=(
  "defaults"
  "short-leap leap=0.06 polarize=1 implode=0"
  "long-leap leap=1 polarize=0.8 implode=0"
  "positive-gain leap=0.3 polarize=0.15 implode=0"
  "implode-on leap=0.1 polarize=1 implode=1"
  "implode-0.7 leap=0.5 polarize=0.35 implode=0.7"
  "implode-0.5-is-off leap=0.2 polarize=0.9 implode=0.5"
)

render_checks() {
  local t0 variant entry name
  t0=$EPOCHREALTIME
  "$check" signal "$run/signal.wav"
  render dry "" || return 0
  for variant in stereo mono; do
    for entry in "${cases[@]}"; do
      # shellcheck disable=SC2086
      set -- $entry
      name=$variant-$1
      shift
      render "$name" "flickwise_$variant.dll" "$@" || continue
      if "$check" render "$variant" "$run/dry.wav" "$run/$name.wav" "$@" >"$run/$name.check"; then
        echo "ok   $name"
      else
        fail "$name"
      fi
      sed 's/^/       /' "$run/$name.check"
    done
  done
  echo "renders and checks: $(elapsed "$t0") s"
}

# Polls COMMAND until it succeeds or SECONDS pass.
wait_for() {
  local seconds=$1 t0=$EPOCHREALTIME
  shift
  until "$@"; do
    awk -v a="$t0" -v b="$EPOCHREALTIME" -v s="$seconds" 'BEGIN { exit !(b - a > s) }' && return 1
    sleep 0.2
  done
}

# The plug-in's window: a visible window of LMMS's VST bridge at least as large
# as the editor.
find_plugin_window() {
  local w geometry
  for w in $(xdotool search --onlyvisible --classname remotevstplugin.exe 2>/dev/null); do
    geometry=$(xdotool getwindowgeometry "$w" | sed -n 's/.*Geometry: //p')
    if [ "${geometry%x*}" -ge 417 ] && [ "${geometry#*x}" -ge 403 ]; then
      plugin_window=$w
      plugin_geometry=$geometry
      return 0
    fi
  done
  return 1
}

find_main_window() {
  main_window=$(xdotool search --onlyvisible --name ' - LMMS [0-9.]+$' 2>/dev/null | head -1)
  [ -n "$main_window" ]
}

no_plugin_window() {
  [ -z "$(xdotool search --onlyvisible --classname remotevstplugin.exe 2>/dev/null)" ]
}

shot_matches() {
  xdotool windowraise "$plugin_window" 2>/dev/null || true
  xwd -id "$plugin_window" -silent >"$shot" 2>/dev/null &&
    "$check" editor "$shot" "${reference[@]}" >"$shot_report" 2>&1
}

lmms_exited() { ! kill -0 "$lmms_pid" 2>/dev/null; }

# editor_check NAME DLL [params...]: opens DLL's editor in the LMMS GUI with
# the project's parameters, compares a screenshot of its window with what
# lmms_check makes of the words in $reference, then quits LMMS.
editor_check() {
  local name=$1 dll=$2 t0 rc
  shot=$run/$name.xwd
  shot_report=$run/$name.check
  shift 2
  write_project "$run/$name.mmp" "$dll" 1 "$@"
  write_config "$run/$name-rc.xml"
  t0=$EPOCHREALTIME
  lmms_run lmms --allowroot -c "$run/$name-rc.xml" "$run/$name.mmp" >"$run/$name.log" 2>&1 </dev/null &
  lmms_pid=$!
  if ! wait_for 60 find_plugin_window; then
    fail "$name: no plug-in window appeared, see $run/$name.log"
  else
    echo "$name: plug-in window $plugin_geometry after $(elapsed "$t0") s"
    t0=$EPOCHREALTIME
    if wait_for 15 shot_matches; then
      echo "ok   $name (the window showed it $(elapsed "$t0") s later)"
    else
      fail "$name: the plug-in window does not show the editor's picture; shot in $shot"
    fi
    sed 's/^/       /' "$shot_report"
  fi
  t0=$EPOCHREALTIME
  if find_main_window; then
    timeout 10 xdotool windowfocus --sync "$main_window" key ctrl+q || true
  fi
  if wait_for 30 lmms_exited; then
    wait "$lmms_pid" && rc=0 || rc=$?
    [ $rc -eq 0 ] || fail "$name: LMMS exited with status $rc"
    wait_for 10 no_plugin_window || fail "$name: the plug-in window outlived LMMS"
    # LMMS waits only briefly for its bridge to close the plug-in, then kills it.
    if grep -q 'QProcess: Destroyed while process' "$run/$name.log"; then
      fail "$name: LMMS had to kill the plug-in's process on quit, see $run/$name.log"
    fi
    echo "$name: LMMS quit in $(elapsed "$t0") s"
  else
    xwd -root -silent >"$run/$name-quit.xwd" 2>/dev/null || true
    fail "$name: LMMS did not quit on Ctrl+Q; screen in $run/$name-quit.xwd"
    kill "$lmms_pid" 2>/dev/null || true
    wait "$lmms_pid" 2>/dev/null || true
  fi
  lmms_pid=""
}

editor_checks() {
  local variant dll info
  for variant in stereo mono; do
    dll=flickwise_$variant.dll
    info=$(timeout 60 wine "$helpers/vst_flags.exe" "$run/vst/$dll" </dev/null 2>&1 | tr -d '\r')
    case $info in
      *editor=1*)
        # Polarize and implode at 0 look like the background; leap at 1 fills
        # its fader, which LMMS sets while the editor is open.
        reference=("$resources" leap=1)
        editor_check "editor-$variant" "$dll" leap=1 polarize=0 implode=0 ;;
      *editor=0*)
        fail "editor-$variant: $dll reports no editor (${info%% *})" ;;
      *)
        fail "editor-$variant: cannot read the flags of $dll: $info" ;;
    esac
  done
}

t_all=$EPOCHREALTIME
render_checks
editor_checks
echo "LMMS test: $(elapsed "$t_all") s in all"
if [ $status -eq 0 ]; then echo "LMMS test passed"; else echo "LMMS test FAILED"; fi
exit $status
