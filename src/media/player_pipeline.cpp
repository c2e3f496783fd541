// Building, prerolling and tearing down the playback pipeline:
//   "source" (filesrc) -> "mp3Parser" -> "decoder" (mpg123audiodec)
//   -> audioconvert -> "stretch" (scaletempo) -> "volume" -> "balance" (audiopanorama)
//   -> audioconvert -> audioresample -> "renderer" (default audio output)
#include <cerrno>
#include <cstring>
#include <fstream>

#include "media/frame_scan.h"
#include "media/mpeg_header.h"
#include "media/player_impl.h"

namespace media {

namespace {

constexpr GstClockTime kPrerollTimeout = 30 * GST_SECOND;

GstElement* makeElement(const char* factory, const char* name) {
  return gst_element_factory_make(factory, name);
}

// The ID3-aware path: id3demux strips leading (ID3v2) and trailing (ID3v1)
// tags, type-finds what lies between and hands it to the frame parser.

bool isInside(GstObject* object, GstElement* element) {
  for (GstObject* o = object; o; o = GST_OBJECT_PARENT(o)) {
    if (o == GST_OBJECT(element)) return true;
  }
  return false;
}

}  // namespace

GstElement* makeSplitterBin() {
  GstElement* demux = makeElement("id3demux", "tagDemux");
  GstElement* parse = makeElement("mpegaudioparse", "frameParser");
  if (!demux || !parse) {
    if (demux) gst_object_unref(demux);
    if (parse) gst_object_unref(parse);
    return nullptr;
  }
  GstElement* bin = gst_bin_new("mp3Parser");
  gst_bin_add_many(GST_BIN(bin), demux, parse, nullptr);
  GstPad* demuxSink = gst_element_get_static_pad(demux, "sink");
  GstPad* parseSrc = gst_element_get_static_pad(parse, "src");
  gst_element_add_pad(bin, gst_ghost_pad_new("sink", demuxSink));
  gst_element_add_pad(bin, gst_ghost_pad_new("src", parseSrc));
  gst_object_unref(demuxSink);
  gst_object_unref(parseSrc);
  if (!gst_element_link(demux, parse)) {
    gst_object_unref(bin);
    return nullptr;
  }
  return bin;
}

int Player::Impl::failWith(int code, const std::string& text) {
  teardown();
  buildErrorText = limitErrorText(text);
  return code;
}

int Player::Impl::build(const std::filesystem::path& path, ParserKind kind) {
  ensureGstInit();
  buildErrorText.clear();

  // The file must be readable; the plain path also needs it to begin with a
  // frame (an elementary-stream parser has no business with tags or junk in
  // front of the audio: it would scan them as audio, mistime the stream by
  // their size, or lock on to frames hidden inside a tag).
  {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      return failWith(kErrOpen, "Could not open file \"" + path.string() +
                                    "\" for reading: " + std::strerror(errno));
    }
    std::uint8_t head[4] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    if (kind == ParserKind::Mp3Parser && !looksLikeMpegAudioFrame(head, std::size_t(in.gcount()))) {
      return failWith(kErrFormat,
                      "The file does not begin with an MPEG audio frame (a tag or other data "
                      "comes first); the MPEG audio frame parser alone cannot take it.");
    }
  }

  pipeline = gst_pipeline_new("player");
  // No start-up delay until the first run: it plays a buffer prerolled into
  // an output that has never run, so nothing can come late, and the first
  // sound after opening comes that much sooner (delayBeforeOutputChange).
  gst_pipeline_set_delay(GST_PIPELINE(pipeline), 0);
  startDelay = StartDelay::NoRunYet;
  source = makeElement("filesrc", "source");
  parser = kind == ParserKind::Mp3Parser ? makeElement("mpegaudioparse", "mp3Parser")
                                         : makeSplitterBin();
  decoder = makeElement("mpg123audiodec", "decoder");
  GstElement* convertIn = makeElement("audioconvert", "convertIn");
  // Changes the speed without the pitch; at speed 1 it passes the sound on
  // untouched. Without it the program plays at speed 1 only.
  stretch = makeElement("scaletempo", "stretch");
  volume = makeElement("volume", "volume");
  GstElement* stereo = makeElement("capsfilter", "stereo");
  balance = makeElement("audiopanorama", "balance");
  GstElement* convertOut = makeElement("audioconvert", "convertOut");
  GstElement* resample = makeElement("audioresample", "resample");
  GstElement* elements[] = {source, parser, decoder, convertIn, volume, stereo, balance,
                            convertOut, resample};
  if (stretch) gst_bin_add(GST_BIN(pipeline), stretch);
  bool missing = false;
  for (GstElement* e : elements) {
    if (e) {
      gst_bin_add(GST_BIN(pipeline), e);
    } else {
      missing = true;
    }
  }
  if (missing) {
    return failWith(kErrMissingElement,
                    "A GStreamer element needed for MP3 playback is not installed "
                    "(filesrc, id3demux, mpegaudioparse, mpg123audiodec, audioconvert, "
                    "volume, audiopanorama or audioresample).");
  }
  renderer = createDefaultAudioRenderer("renderer");
  if (!renderer) return failWith(kErrNoRenderer, "No audio output device was found.");
  gst_bin_add(GST_BIN(pipeline), renderer);
  // A deeper output buffer than the default 200 ms rides out a busy machine;
  // positions follow the samples actually played, so they do not suffer.
  if (g_object_class_find_property(G_OBJECT_GET_CLASS(renderer), "buffer-time")) {
    g_object_set(renderer, "buffer-time", gint64(400000), nullptr);
  }

  g_object_set(source, "location", path.c_str(), nullptr);
  GstCaps* caps = gst_caps_from_string("audio/x-raw,channels=2");
  g_object_set(stereo, "caps", caps, nullptr);
  gst_caps_unref(caps);
  g_object_set(balance, "method", 1 /* simple */, nullptr);

  const bool linked =
      stretch ? gst_element_link_many(source, parser, decoder, convertIn, stretch, volume, stereo,
                                      balance, convertOut, resample, renderer, nullptr)
              : gst_element_link_many(source, parser, decoder, convertIn, volume, stereo, balance,
                                      convertOut, resample, renderer, nullptr);
  if (!linked) {
    return failWith(kErrState, "The playback elements could not be linked.");
  }
  installRendererProbe();
  installMuteProbe();
  installStretchProbe();
  frameParser = GST_IS_BIN(parser) ? gst_bin_get_by_name(GST_BIN(parser), "frameParser")
                                   : GST_ELEMENT(gst_object_ref(parser));
  installParserProbe();
  // The length count and the seek index walk the file beside the preroll,
  // so that the index is full by the time the first far jump may come.
  scanCancel = false;
  {
    std::lock_guard<std::mutex> lock(indexMutex);
    indexSettled = false;
    parserIndexOpen = false;
  }
  scanThread = std::thread([this, path, kind] {
    const ScannedLength length = scanMpegLength(path, scanCancel);
    if (!length.headerFrame && length.ns > 0) scannedDurationNs = length.ns;
    walkForSeekIndex(path, kind);
  });

  if (gst_element_set_state(pipeline, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) {
    // The bus usually says why; waitPreroll reads it.
    const int code = waitPreroll();
    return code != kOk ? code : failWith(kErrState, "The pipeline could not be paused.");
  }
  int code = waitPreroll();
  if (code != kOk) return code;
  openParserIndex();
  refreshDuration();
  GstEvent* first = nullptr;
  {
    // From the start as a chain of segments (see planSegment).
    std::lock_guard<std::mutex> lock(seekMutex);
    first = planSegment(0, true);
  }
  gst_element_send_event(pipeline, first);
  code = waitPreroll();
  if (code != kOk) return code;
  refreshDuration();
  {
    std::lock_guard<std::mutex> lock(queueMutex);
    wakeableBus = gst_element_get_bus(pipeline);
  }
  startBusThread();
  return kOk;
}

// Waits for the first ASYNC_DONE (prerolled) or an error.
int Player::Impl::waitPreroll() {
  GstBus* bus = gst_element_get_bus(pipeline);
  const GstClockTime deadline = gst_util_get_timestamp() + kPrerollTimeout;
  int code = kOk;
  bool done = false;
  while (!done) {
    const GstClockTime now = gst_util_get_timestamp();
    if (now >= deadline) {
      code = kErrTimeout;
      buildErrorText = "The file did not become ready to play in time.";
      break;
    }
    GstMessage* message = gst_bus_timed_pop_filtered(
        bus, deadline - now,
        GstMessageType(GST_MESSAGE_ERROR | GST_MESSAGE_ASYNC_DONE | GST_MESSAGE_EOS |
                       GST_MESSAGE_STATE_CHANGED));
    if (!message) continue;
    switch (GST_MESSAGE_TYPE(message)) {
      case GST_MESSAGE_STATE_CHANGED:
        if (GST_MESSAGE_SRC(message) == GST_OBJECT(renderer)) {
          GstState state = GST_STATE_NULL;
          gst_message_parse_state_changed(message, nullptr, &state, nullptr);
          if (state >= GST_STATE_READY) rendererOpened = true;
        }
        break;
      case GST_MESSAGE_ASYNC_DONE:
        done = true;
        break;
      case GST_MESSAGE_EOS:
        code = kErrFormat;
        buildErrorText = "The file holds no MPEG audio frames.";
        done = true;
        break;
      case GST_MESSAGE_ERROR: {
        GError* error = nullptr;
        gchar* debug = nullptr;
        gst_message_parse_error(message, &error, &debug);
        if (isInside(GST_MESSAGE_SRC(message), renderer)) {
          code = kErrNoRenderer;
        } else if (error->domain == GST_RESOURCE_ERROR) {
          code = kErrOpen;
        } else if (error->domain == GST_STREAM_ERROR) {
          code = kErrFormat;
        } else if (error->domain == GST_CORE_ERROR &&
                   error->code == GST_CORE_ERROR_MISSING_PLUGIN) {
          code = kErrMissingElement;
        } else {
          code = kErrState;
        }
        buildErrorText = error->message ? error->message : "Playback failed.";
        g_clear_error(&error);
        g_free(debug);
        done = true;
        break;
      }
      default:
        break;
    }
    gst_message_unref(message);
  }
  gst_object_unref(bus);
  if (code != kOk) {
    const std::string text = buildErrorText;
    return failWith(code, text);
  }
  return kOk;
}

// Time the elements get to reach PLAYING after a pause or a flushing seek.
// Without it the first buffer after a flush is already late for the
// synchronised renderer, whose output runs on, and it clips about one output
// segment (~10 ms) off the start: a seek would land after the sentence's
// first sound.
constexpr GstClockTime kStartDelay = 50 * GST_MSECOND;

void Player::Impl::delayBeforeOutputChange() {
  if (startDelay != StartDelay::FirstRun) return;
  gst_pipeline_set_delay(GST_PIPELINE(pipeline), kStartDelay);
  startDelay = StartDelay::Set;
}

void Player::Impl::setPipelineState(GstState state) {
  if (!pipeline) return;
  if (state == GST_STATE_PLAYING && startDelay == StartDelay::NoRunYet) {
    startDelay = StartDelay::FirstRun;
  } else {
    delayBeforeOutputChange();
  }
  // Cleared before pausing: a chain seek made from now on waits for the run.
  if (state != GST_STATE_PLAYING) pipelinePlaying = false;
  if (gst_element_set_state(pipeline, state) == GST_STATE_CHANGE_FAILURE) {
    // The bus usually tells why as well; this one is never lost.
    pushEvent(GraphEvent{GraphEventCode::ErrorAbort, state == GST_STATE_PLAYING
                                                          ? "Playback could not be started."
                                                          : "Playback could not be paused."});
    return;
  }
  if (state != GST_STATE_PLAYING) return;
  pipelinePlaying = true;
  wakeBus();  // a wrap may wait to be heard
  if (deferredChainSeek) {
    GstEvent* seek = deferredChainSeek;
    deferredChainSeek = nullptr;
    sendChainSeek(seek);
  }
}

void Player::Impl::restartOutput(std::int64_t fromNs) {
  if (outputRestarting.exchange(true)) return;
  post([this, fromNs] {
    if (pipeline) {
      const bool play = targetPlaying;
      pipelinePlaying = false;
      delayBeforeOutputChange();
      gst_element_set_state(pipeline, GST_STATE_READY);
      gst_element_set_state(pipeline, GST_STATE_PAUSED);
      GstEvent* seek = nullptr;
      std::uint64_t ticket = 0;
      {
        std::lock_guard<std::mutex> lock(seekMutex);
        // A seek of the owner's queued behind this command places the sound
        // anyway; otherwise the sound goes on where it stood.
        if (requestedSeeks == appliedSeeks) {
          wrapSeqnums.clear();  // wraps not yet heard are lost with the old stream
          eosSeen = false;
          seekTargetNs = fromNs;
          seek = planSegment(GstClockTime(fromNs), true);
          ticket = ++requestedSeeks;
        }
      }
      if (seek) sendFlushingSeek(seek, ticket);
      if (play) setPipelineState(GST_STATE_PLAYING);
    }
    outputRestarting = false;
  });
}

void Player::Impl::teardown() {
  rendererOpened = false;
  {
    std::lock_guard<std::mutex> lock(queueMutex);
    if (wakeableBus) gst_object_unref(wakeableBus);
    wakeableBus = nullptr;
  }
  if (deferredChainSeek) gst_event_unref(deferredChainSeek);
  deferredChainSeek = nullptr;
  targetPlaying = false;
  pipelinePlaying = false;
  stopBusThread();
  scanCancel = true;
  {
    std::lock_guard<std::mutex> lock(indexMutex);  // wakes a scan waiting for the index
  }
  indexCv.notify_all();
  if (scanThread.joinable()) scanThread.join();
  scannedDurationNs = -1;
  if (pipeline) {
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
  } else {
    // Elements made before a failure but never added to a pipeline.
    for (GstElement* e : {source, parser, decoder, volume, balance, renderer}) {
      if (e) gst_object_unref(e);
    }
  }
  if (frameParser) gst_object_unref(frameParser);
  pipeline = source = parser = frameParser = decoder = stretch = volume = balance = renderer = nullptr;
  {
    std::lock_guard<std::mutex> lock(seekMutex);
    dropRegions();
    segmentSeekActive = false;
    segmentStopNs = GST_CLOCK_TIME_NONE;
    segmentSeqnum = 0;
    wrapSeqnums.clear();
  }
  {
    std::lock_guard<std::mutex> lock(heardMutex);
    heardSegments.clear();
    muteSegments.clear();
  }
  eosSeen = false;
  eosReachedRenderer = false;
  knownDurationNs = -1;
  seekTargetNs = 0;
  std::lock_guard<std::mutex> lock(eventMutex);
  events.clear();
}

}  // namespace media
