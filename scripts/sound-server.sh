#!/usr/bin/env bash
# Sourced by the test command: when no sound server answers, starts a private PulseAudio
# server with a null sink "ci_null" (its monitor is what the tests record) and exports what
# clients need to reach it. velantoris_stop_sound_server stops only a server started here.
velantoris_started_pulse=""

velantoris_start_sound_server() {
  if pactl info >/dev/null 2>&1; then
    if pactl list short sinks 2>/dev/null | grep -q ci_null; then return 0; fi
  fi
  local dir
  dir=$(mktemp -d /tmp/velantoris-pulse.XXXXXX)
  chmod 700 "$dir"
  export XDG_RUNTIME_DIR="$dir"
  export PULSE_SERVER="unix:$dir/pulse/native"
  export PULSE_COOKIE="$dir/pulse-cookie"
  XDG_CONFIG_HOME="$dir/config" pulseaudio -D -n --exit-idle-time=-1 --disallow-exit \
    --load="module-native-protocol-unix auth-anonymous=1" \
    --load="module-null-sink sink_name=ci_null norewinds=1" >/dev/null 2>&1 || true
  for _ in $(seq 1 50); do
    pactl info >/dev/null 2>&1 && break
    sleep 0.1
  done
  if ! pactl info >/dev/null 2>&1; then
    echo "Could not start the test sound server." >&2
    return 1
  fi
  pactl set-default-sink ci_null
  velantoris_started_pulse="$dir"
}

velantoris_stop_sound_server() {
  [ -n "$velantoris_started_pulse" ] || return 0
  local pidfile="$velantoris_started_pulse/pulse/pid"
  if [ -f "$pidfile" ]; then
    kill "$(cat "$pidfile")" 2>/dev/null || true
  fi
  sleep 0.2
  rm -rf "$velantoris_started_pulse"
  velantoris_started_pulse=""
}
