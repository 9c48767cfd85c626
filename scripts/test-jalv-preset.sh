#!/usr/bin/env bash
# Both LV2 bundles in console jalv, a real LV2 host, on a JACK server with the dummy
# driver (no sound card): jalv must list the preset "vevuzu" and apply it, so
# that controls set away from the defaults come back to the table's defaults
# (tests/lv2/jalv-preset.py drives jalv's prompt). Only our bundles and the
# system's specifications are on LV2_PATH, and jalv's home is under build/.
set -eu
cd "$(dirname "$0")/.."
root=$PWD
dist=$root/dist/linux/lv2
work=$root/build/jalv-preset
base=http://www.grimbolt.example/plugins/flickwise
status=0

for variant in stereo mono; do
  [ -f "$dist/flickwise_$variant.lv2/presets.ttl" ] ||
    { echo "test-jalv-preset: $dist/flickwise_$variant.lv2/presets.ttl is missing; run make build"; exit 1; }
done
for tool in jalv jackd jack_wait; do
  command -v $tool >/dev/null || { echo "test-jalv-preset: $tool is missing; make deps installs it"; exit 1; }
done
rm -rf "$work"
mkdir -p "$work/home"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config LV2_PATH=$dist:/usr/lib/lv2 LC_ALL=C

# A server of its own, in a session of its own, stopped by its PID.
server=flickwise-jalv-$$
setsid jackd -n "$server" -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 </dev/null &
jack_pid=$!
trap 'kill "$jack_pid" 2>/dev/null || true; wait "$jack_pid" 2>/dev/null || true' EXIT
if ! timeout 20 jack_wait -s "$server" -w >/dev/null 2>&1; then
  echo "test-jalv-preset: the JACK server did not start, see $work/jackd.log"
  exit 1
fi

for variant in stereo mono; do
  echo "== $variant"
  if ! /usr/bin/python3 tests/lv2/jalv-preset.py "$base/$variant" "$server"; then
    status=1
  fi
done
if [ $status -eq 0 ]; then echo "jalv preset test passed"; else echo "jalv preset test FAILED"; fi
exit $status
