// Web Audio for WebAudioOutput. The audio context exists only after the user's first
// touch, click or key (browsers keep a page silent until then); voices that begin earlier
// wait and start at the position the engine has reached. A pause (the lock screen's)
// suspends the context, which holds every voice and the context's clock where they are.
mergeInto(LibraryManager.library, {
  $WF_AUDIO: {
    context: null,
    resync: 0.15,
    clips: {},   // id -> {channels: [Float32Array], rate, frames, buffer}
    voices: {},  // id -> {clip, position, volume, loop, source, gain, startedAt, offset}
    installed: false,
    paused: false,

    // Made or resumed inside the gesture's own handler, as browsers require.
    onGesture: function () {
      var A = WF_AUDIO;
      if (!A.context) {
        var Context = window.AudioContext || window.webkitAudioContext;
        if (!Context) return;
        try {
          A.context = new Context();
        } catch (error) {
          console.warn('[warning] No sound: ' + (error && error.message));
          return;
        }
        A.context.addEventListener('statechange', A.startWaiting);
      }
      if (A.context.state !== 'running' && !A.paused) {
        var resumed = A.context.resume();
        if (resumed && resumed.then) resumed.then(A.startWaiting, function () {});
      }
      A.startWaiting();
    },

    startWaiting: function () {
      var A = WF_AUDIO;
      if (!A.context || A.context.state !== 'running') return;
      for (var id in A.voices) {
        if (!A.voices[id].source) A.start(A.voices[id]);
      }
    },

    bufferOf: function (clip) {
      if (!clip.buffer) {
        var buffer = WF_AUDIO.context.createBuffer(clip.channels.length, clip.frames, clip.rate);
        for (var c = 0; c < clip.channels.length; ++c) buffer.getChannelData(c).set(clip.channels[c]);
        clip.buffer = buffer;
        clip.channels = [];  // the buffer holds the samples now
      }
      return clip.buffer;
    },

    length: function (voice) {
      return voice.clip.frames / voice.clip.rate;
    },

    // Where the browser has got to in the voice's clip.
    heard: function (voice) {
      var at = voice.offset + (WF_AUDIO.context.currentTime - voice.startedAt);
      var length = WF_AUDIO.length(voice);
      return voice.loop && length > 0 ? at % length : at;
    },

    start: function (voice) {
      var A = WF_AUDIO;
      if (!A.context || A.context.state !== 'running') return;
      var length = A.length(voice);
      var offset = voice.loop && length > 0 ? voice.position % length : voice.position;
      if (offset >= length) return;  // already past its end; the engine ends it soon
      var source = A.context.createBufferSource();
      source.buffer = A.bufferOf(voice.clip);
      source.loop = voice.loop;
      var gain = A.context.createGain();
      gain.gain.value = voice.volume;
      source.connect(gain);
      gain.connect(A.context.destination);
      source.start(0, offset);
      voice.source = source;
      voice.gain = gain;
      voice.startedAt = A.context.currentTime;
      voice.offset = offset;
    },

    stop: function (voice) {
      if (!voice.source) return;
      try {
        voice.source.stop();
      } catch (error) {
        // already stopped
      }
      voice.source.disconnect();
      voice.gain.disconnect();
      voice.source = null;
      voice.gain = null;
    },
  },

  wf_js_audio_init__deps: ['$WF_AUDIO'],
  wf_js_audio_init: function (resyncSeconds) {
    WF_AUDIO.resync = resyncSeconds;
    if (WF_AUDIO.installed) return;
    WF_AUDIO.installed = true;
    // Every kind of gesture that some browser counts as the user's permission to play.
    ['pointerdown', 'pointerup', 'touchend', 'mousedown', 'click', 'keydown'].forEach(function (type) {
      window.addEventListener(type, WF_AUDIO.onGesture, true);
    });
  },

  wf_js_audio_clip__deps: ['$WF_AUDIO'],
  wf_js_audio_clip: function (id, samples, frames, channels, rate) {
    // De-interleaved at once: the samples are a view of the wasm heap.
    var from = samples >> 2;
    var split = [];
    for (var c = 0; c < channels; ++c) split.push(new Float32Array(frames));
    for (var f = 0; f < frames; ++f) {
      for (var k = 0; k < channels; ++k) split[k][f] = HEAPF32[from + f * channels + k];
    }
    WF_AUDIO.clips[id] = { channels: split, rate: rate, frames: frames, buffer: null };
  },

  wf_js_audio_forget_clip__deps: ['$WF_AUDIO'],
  wf_js_audio_forget_clip: function (id) {
    delete WF_AUDIO.clips[id];
  },

  wf_js_audio_begin__deps: ['$WF_AUDIO'],
  wf_js_audio_begin: function (id, clipId, position, volume, loop) {
    var A = WF_AUDIO;
    var clip = A.clips[clipId];
    if (!clip) return;
    if (A.voices[id]) A.stop(A.voices[id]);
    var voice = { clip: clip, position: position, volume: volume, loop: !!loop,
                  source: null, gain: null, startedAt: 0, offset: 0 };
    A.voices[id] = voice;
    A.start(voice);
  },

  wf_js_audio_advance__deps: ['$WF_AUDIO'],
  wf_js_audio_advance: function (id, position) {
    var A = WF_AUDIO;
    var voice = A.voices[id];
    if (!voice) return;
    voice.position = position;
    if (!voice.source) {
      A.start(voice);  // the context may have come up since
      return;
    }
    var drift = Math.abs(A.heard(voice) - position);
    var length = A.length(voice);
    if (voice.loop && length > 0) drift = Math.min(drift, length - drift);  // across the loop
    if (drift > A.resync) {
      A.stop(voice);
      A.start(voice);
    }
  },

  wf_js_audio_end__deps: ['$WF_AUDIO'],
  wf_js_audio_end: function (id) {
    var voice = WF_AUDIO.voices[id];
    if (!voice) return;
    WF_AUDIO.stop(voice);
    delete WF_AUDIO.voices[id];
  },

  wf_js_audio_clock__deps: ['$WF_AUDIO'],
  wf_js_audio_clock: function () {
    var context = WF_AUDIO.context;
    return context && context.state === 'running' ? context.currentTime : -1;
  },

  // How far the browser has played a voice past where the engine last put it: the most of
  // any playing voice that does not loop, or 0.
  wf_js_audio_lead__deps: ['$WF_AUDIO'],
  wf_js_audio_lead: function () {
    var A = WF_AUDIO;
    if (!A.context || A.context.state !== 'running') return 0;
    var lead = 0;
    for (var id in A.voices) {
      var voice = A.voices[id];
      if (voice.source && !voice.loop) lead = Math.max(lead, A.heard(voice) - voice.position);
    }
    return lead;
  },

  wf_js_audio_pause__deps: ['$WF_AUDIO'],
  wf_js_audio_pause: function (paused) {
    var A = WF_AUDIO;
    A.paused = !!paused;
    if (!A.context) return;
    var done = A.paused ? A.context.suspend() : A.context.resume();
    if (done && done.catch) done.catch(function () {});
  },

  wf_js_audio_running__deps: ['$WF_AUDIO'],
  wf_js_audio_running: function () {
    return WF_AUDIO.context && WF_AUDIO.context.state === 'running' ? 1 : 0;
  },
});
