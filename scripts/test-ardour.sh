#!/usr/bin/env bash
# shellcheck disable=SC2317  # the attempt runs through fw_host_run, the JACK helpers from it
# Proves the Linux plug-ins in a real host. Ardour, headless on a JACK server
# with the dummy driver, makes the test signal inside a session and exports it
# dry, then through one plug-in at several settings that it sets through its
# own parameter API; every frame of every export must equal the reference model
# run on the dry export. Both Linux builds go through it, the VST 2 plug-ins and
# the LV2 bundles, and Ardour must list each one's preset "vevuzu" by name. Debian's eg-amp proves the harness's LV2 path (0 dB
# leaves the signal as it is, -90 dB silences it). A plug-in that Ardour cannot
# find or load fails the test. Ardour's home, config and caches live under
# build/ardour; the user's are never read or written.
#   FW_NATIVE_BUILD   build tree to take ardour_check from (default build/native)
set -eu
cd "$(dirname "$0")/.."
root=$PWD
native=$(cd "${FW_NATIVE_BUILD:-build/native}" && pwd)
check=$native/tests/ardour/ardour_check
lv2_dist=$root/dist/linux/lv2
vst_dist=$root/dist/linux/vst
scripts=$root/tests/ardour
run=$root/build/ardour/run
home=$run/home
scanner=/usr/lib/ardour7/ardour-vst-scanner
status=0
# shellcheck source=host-retry.sh
. "$root/scripts/host-retry.sh"

# Our LV2 bundles: a missing or unloadable one fails the test.
lv2_plugins=(
  "lv2-stereo flickwise_stereo.lv2 http://www.grimbolt.example/plugins/flickwise/stereo"
  "lv2-mono flickwise_mono.lv2 http://www.grimbolt.example/plugins/flickwise/mono"
)
lxvst_plugins=(
  "lxvst-stereo flickwise_stereo.so Flickwise (stereo)"
  "lxvst-mono flickwise_mono.so Flickwise (mono)"
)
# Settings per plug-in: a name, then the values the session sets; unset ones
# keep the plug-in's defaults. A gain of -0.6 is polarize 0.8.
settings=(
  "defaults"
  "short-leap leap=0.06 polarize=1"
  "long-leap leap=1 polarize=0.8"
  "implode-on leap=0.1 polarize=1 implode=1"
  "implode-0.5-is-off leap=0.2 polarize=0.9 implode=0.5"
)
# implode is a switch in the LV2 description (lv2:toggled), and Ardour's switch
# turns a 0.5 into 1 before the plug-in sees it; so through LV2 the switch is
# set off by hand instead. lv2apply passes 0.5 as it is, and test-lv2.sh checks
# that it stays off there.
lv2_settings=("${settings[@]:0:4}" "implode-switched-off leap=0.2 polarize=0.9 implode=0")
eg_amp=http://lv2plug.in/plugins/eg-amp
rate=48000
frames=48000
preset=5f1a0c3e-8d2b-4c6e-9a47-f1c1d0a7b001

fail() {
  echo "FAIL $*"
  status=1
}

for f in "$check" "$vst_dist/flickwise_stereo.so" "$vst_dist/flickwise_mono.so"; do
  [ -f "$f" ] || { echo "test-ardour: $f is missing; run make build"; exit 1; }
done
for tool in ardour7-lua jackd jack_wait "$scanner"; do
  command -v "$tool" >/dev/null || { echo "test-ardour: $tool is missing; make deps installs it"; exit 1; }
done
[ -d /usr/lib/lv2/eg-amp.lv2 ] || { echo "test-ardour: eg-amp is missing; make deps installs lv2-examples"; exit 1; }

rm -rf "$run"
mkdir -p "$run/lxvst" "$run/lv2" "$home/.config/ardour7/export" "$home/.config/ardour7/scripts" "$home/.cache"
chmod 700 "$home"
ardour_env=(env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache"
            XDG_DATA_HOME="$home/.local/share" LV2_PATH="$run/lv2:/usr/lib/lv2")

# Ardour finds a Lua DSP script by its name in its script folder. Exports are
# 32-bit float at the session rate, undithered, each in a folder of its own.
cp "$scripts/test-signal.lua" "$home/.config/ardour7/scripts/flickwise-test-signal.lua"
cat >"$home/.config/ardour7/export/flickwise-float.preset" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<ExportPreset id="$preset" name="Flickwise float">
  <ExportFormat id="20b4ab09-6452-4cb3-bd66-b921cdbd2942"/>
  <ExportFilename>
    <Folder relative="0" path=""/>
    <Field name="label" enabled="1"/>
    <Field name="session" enabled="0"/>
    <Field name="snapshot" enabled="0"/>
    <Field name="timespan" enabled="0"/>
    <Field name="revision" enabled="0"/>
    <Field name="time" enabled="0" value="T_None"/>
    <Field name="date" enabled="0" value="D_None"/>
  </ExportFilename>
</ExportPreset>
EOF
cat >"$home/.config/ardour7/config" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="plugin-path-lxvst" value="$run/lxvst"/>
  </Config>
</Ardour>
EOF

elapsed() { # START -> seconds since START, from $EPOCHREALTIME values
  awk -v a="$1" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.2f", b - a }'
}

# Ardour lists a Linux VST 2 plug-in only once its own scanner has cached it,
# and takes the cache only if it is newer, in whole seconds, than the file.
install_lxvst() {
  local file=$1
  cp "$vst_dist/$file" "$run/lxvst/$file"
  touch -d "@$(($(date +%s) - 10))" "$run/lxvst/$file"
  if ! "${ardour_env[@]}" LD_LIBRARY_PATH=/usr/lib/ardour7 timeout -k 5 60 "$scanner" -v "$run/lxvst/$file" \
         >"$run/scan-$file.log" 2>&1 </dev/null; then
    fail "Ardour's scanner rejected $file, see $run/scan-$file.log"
  fi
  sed -n 's/^\[Info\]: Found Plugin: /scan: /p' "$run/scan-$file.log"
}

# Per session: the Lua entries of its renders and, one per render,
# "NAME COMMAND [settings...]" for ardour_check. Each render gets a session of
# its own (see run_session), with a dry export of its own.
renders=""
checks=()
add_render() { # NAME PLUGIN TYPE COMMAND [settings...]
  local name=$1 plugin=$2 type=$3 command=$4 arg params="" index
  shift 4
  for arg in "$@"; do
    case ${arg%%=*} in leap | gain) index=0 ;; polarize) index=1 ;; implode) index=2 ;; esac
    params="$params {$index, ${arg#*=}},"
  done
  # Our plug-ins have the preset vevuzu, eg-amp none.
  local preset=""
  [ "$command" = effect ] && preset=' preset = "vevuzu",'
  renders+=$(printf '    { name = "%s", plugin = "%s", type = ARDOUR.PluginType.%s,%s params = {%s } },' \
               "$name" "$plugin" "$type" "$preset" "$params")$'\n'
  [ "$command" = effect ] || set --
  checks+=("$name $command $*")
}
session_for() { # NAME PLUGIN TYPE COMMAND [settings...]: a session with one render
  renders="" checks=()
  add_render "$@"
  run_session "$1"
}
sessions_for_settings() { # PREFIX PLUGIN TYPE SETTINGS...: a session per setting
  local prefix=$1 plugin=$2 type=$3 entry
  shift 3
  for entry in "$@"; do
    # shellcheck disable=SC2086
    set -- $entry
    local name=$1
    shift
    session_for "$prefix-$name" "$plugin" "$type" effect "$@"
  done
}

export_of() { # SESSION NAME -> the one WAV file Ardour wrote for that export
  local files=("$run/$1/export/$2"/*.wav)
  [ ${#files[@]} -eq 1 ] && [ -f "${files[0]}" ] && echo "${files[0]}"
}

check_exports() { # SESSION: each render against the session's dry export
  local session=$1 dir=$run/$1 dry wet entry name
  if ! dry=$(export_of "$session" dry); then
    fail "$session: no dry export, see $dir/ardour.log"
    return
  fi
  for entry in "${checks[@]}"; do
    # shellcheck disable=SC2086
    set -- $entry
    name=$1
    shift
    if ! wet=$(export_of "$session" "$name"); then
      fail "$name: no export, see $dir/ardour.log"
      continue
    fi
    if "$check" "$1" "$dry" "$wet" "${@:2}" >"$dir/$name.check" 2>&1; then
      echo "ok   $name"
    else
      fail "$name"
    fi
    sed 's/^/       /' "$dir/$name.check"
  done
}

# Each attempt at a session gets a JACK server of its own, in a session of its
# own, stopped by its PID: a client that dies in the middle of an export leaves
# the server stuck in freewheeling.
jack_name=""
jack_pid=""
jack_runs=0
start_jack() { # TAG
  jack_name=flickwise-test-$$-$1
  setsid jackd -n "$jack_name" -d dummy -r $rate -p 256 >"$run/jackd-$1.log" 2>&1 </dev/null &
  jack_pid=$!
  timeout 20 jack_wait -s "$jack_name" -w >/dev/null 2>&1
}
stop_jack() {
  if [ -n "$jack_pid" ]; then
    kill "$jack_pid" 2>/dev/null || true
    wait "$jack_pid" 2>/dev/null || true
  fi
  jack_pid=""
}
trap stop_jack EXIT INT TERM

# ardour_attempt NAME: one run of the session's script. Ardour may abort on
# its way out after the exports are written, so the script's own last line
# counts, not the exit status. A run that Ardour did not take to its end, or
# whose only faults are exports that Ardour never ran, ends host-side (75, see
# host-retry.sh).
ardour_attempt() {
  local session=$1 dir=$run/$1 rc=0
  rm -rf "$dir/session" "$dir/export"
  # A server of a new name each time: one that died may leave its name behind.
  jack_runs=$((jack_runs + 1))
  if ! start_jack "$session-$jack_runs"; then
    stop_jack
    echo "host-side: the JACK server did not start, see $run/jackd-$session-$jack_runs.log"
    return 75
  fi
  # A session of a few one-second exports takes seconds; the limit only stops
  # a hung one.
  "${ardour_env[@]}" JACK_DEFAULT_SERVER="$jack_name" FW_ARDOUR_JOB="$dir/job.lua" \
    timeout -k 5 120 ardour7-lua "$scripts/render-session.lua" >"$dir/ardour.log" 2>&1 </dev/null || rc=$?
  stop_jack
  if ! grep -q '^all renders done$' "$dir/ardour.log"; then
    echo "host-side: Ardour ended with status $rc before its last render, see $dir/ardour.log"
    return 75
  fi
  if grep -q '^FAIL' "$dir/ardour.log" && ! grep '^FAIL' "$dir/ardour.log" | grep -qv ': the export did not run$'; then
    echo "host-side: Ardour finished the session, but an export in it did not run"
    return 75
  fi
}

# run_session NAME: one Ardour session that exports the dry signal and then
# every render in $renders. Ardour 7.3 corrupts its own heap now and then, and
# then dies while it inserts a plug-in or exports (with Debian's eg-amp alone
# too, and without the test signal); the more plug-ins a session inserts, the
# likelier. So sessions are small, and a session is the unit that the retry
# policy (host-retry.sh) runs again, whole: every export that is checked comes
# from one complete run.
run_session() {
  local session=$1 dir=$run/$1 t0
  mkdir -p "$dir"
  cat >"$dir/job.lua" <<EOF
job = {
  session_dir = "$dir/session", export_dir = "$dir/export",
  rate = $rate, frames = $frames, preset = "$preset",
  renders = {
    { name = "dry" },
$renders  },
}
EOF
  t0=$EPOCHREALTIME
  if ! fw_host_run "test-ardour: session $session" "$dir/attempt.log" ardour_attempt "$session"; then
    fail "$session: $(tail -n 1 "$dir/attempt.log")"
  fi
  echo "session $session: $(elapsed "$t0") s"
  grep -E '^(FAIL|.*: parameter |.*: Ardour lists )' "$dir/ardour.log" | sed 's/^/  ardour: /' || true
  if grep -q '^FAIL' "$dir/ardour.log"; then status=1; fi
  check_exports "$session"
}

t_all=$EPOCHREALTIME
for entry in "${lxvst_plugins[@]}"; do
  read -r prefix file plugin <<<"$entry"
  install_lxvst "$file"
  sessions_for_settings "$prefix" "$plugin" LXVST "${settings[@]}"
done
for entry in "${lv2_plugins[@]}"; do
  read -r prefix bundle plugin <<<"$entry"
  if [ -d "$lv2_dist/$bundle" ]; then
    cp -r "$lv2_dist/$bundle" "$run/lv2/"
  else
    fail "$bundle is missing from $lv2_dist"
  fi
  sessions_for_settings "$prefix" "$plugin" LV2 "${lv2_settings[@]}"
done
session_for eg-amp-0dB "$eg_amp" LV2 unchanged gain=0
session_for eg-amp-minus-90dB "$eg_amp" LV2 silent gain=-90
echo "Ardour test: $(elapsed "$t_all") s in all"
if [ $status -eq 0 ]; then echo "Ardour test passed"; else echo "Ardour test FAILED"; fi
exit $status
