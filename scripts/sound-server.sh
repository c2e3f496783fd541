#!/bin/sh
# A private PulseAudio server for tests and benchmarks on machines without a
# sound card: "speaker" (null sink) is the default output, "microphone" (a
# remap of the mic_feed sink's monitor) the default input. Whatever is played
# into mic_feed arrives at the microphone; speaker.monitor hears the program.
#
#   scripts/sound-server.sh start   starts one unless a server answers;
#                                   prints "started" or "running"
#   scripts/sound-server.sh stop    stops the server this script started
set -eu

# A caller that wants a server of its own (so that parallel runs do not hear
# each other) sets PULSE_RUNTIME_PATH to a private folder first.
if [ -n "${PULSE_RUNTIME_PATH:-}" ]; then mkdir -p "$PULSE_RUNTIME_PATH"; fi
STATE_DIR=${TIVRANO_SOUND_STATE:-${PULSE_RUNTIME_PATH:-/tmp}/tivrano-sound}
mkdir -p "$STATE_DIR"

case "${1:-start}" in
start)
  if pactl info >/dev/null 2>&1; then
    echo running
    exit 0
  fi
  cat > "$STATE_DIR/default.pa" <<'PA'
load-module module-native-protocol-unix
load-module module-null-sink sink_name=speaker norewinds=1 sink_properties=device.description=Speaker
load-module module-null-sink sink_name=mic_feed norewinds=1 sink_properties=device.description=MicFeed
load-module module-remap-source master=mic_feed.monitor source_name=microphone source_properties=device.description=Microphone
set-default-sink speaker
set-default-source microphone
PA
  pulseaudio --daemonize=yes --exit-idle-time=-1 --disallow-exit -n -F "$STATE_DIR/default.pa" \
    --log-target=file:"$STATE_DIR/pulse.log" 2>/dev/null || true
  i=0
  while ! pactl info >/dev/null 2>&1; do
    i=$((i + 1))
    if [ $i -gt 50 ]; then
      echo "sound server did not start" >&2
      cat "$STATE_DIR/pulse.log" >&2 || true
      exit 1
    fi
    sleep 0.1
  done
  touch "$STATE_DIR/started-by-us"
  echo started
  ;;
stop)
  if [ -f "$STATE_DIR/started-by-us" ]; then
    pulseaudio --kill 2>/dev/null || true
    rm -f "$STATE_DIR/started-by-us"
  fi
  ;;
*)
  echo "usage: $0 start|stop" >&2
  exit 2
  ;;
esac
