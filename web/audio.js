// The page's side of the game's sound (src/engine/web/WebAudioPlayer.cpp): one Web Audio context for the
// page, made on first use, with a gain for the effects and one for the music; decoded pieces are kept by
// path. An effect whose first decoding takes longer than a blink is dropped rather than heard late; music
// starts when its decoding ends, unless it was stopped or replaced meanwhile. The state is
// Module.quarvelAudio, which the page's test reads. Linked into quarvel.js (--js-library).
mergeInto(LibraryManager.library, {
  $QuarvelAudio: {
    // The page's audio, or null where the browser has no Web Audio.
    get: function () {
      if (Module.quarvelAudio) {
        return Module.quarvelAudio;
      }
      var Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) {
        return null;
      }
      var context = new Context();
      var audio = Module.quarvelAudio = {
        context: context,
        effects: context.createGain(),
        music: context.createGain(),
        pieces: {},
        playing: null,
        wanted: null,
        musicPath: ""
      };
      audio.effects.connect(context.destination);
      audio.music.connect(context.destination);
      return audio;
    },

    start: function (audio, buffer, gain, repeat) {
      var source = audio.context.createBufferSource();
      source.buffer = buffer;
      source.loop = repeat;
      source.connect(gain);
      source.start();
      return source;
    },

    stopMusic: function (audio) {
      audio.wanted = null;
      if (audio.playing) {
        try {
          audio.playing.stop();
        } catch (e) {
        }
        audio.playing = null;
      }
    },

    // `then(buffer, ready)` with the decoded piece at `name`: at once when it is decoded already (ready),
    // else once its decoding ends.
    withPiece: function (audio, name, then) {
      var piece = audio.pieces[name];
      if (piece && piece.buffer) {
        then(piece.buffer, true);
        return;
      }
      if (piece) {
        piece.waiting.push(then);
        return;
      }
      var bytes;
      try {
        bytes = FS.readFile(name);
      } catch (e) {
        err("audio: cannot read " + name);
        return;
      }
      piece = audio.pieces[name] = {buffer: null, waiting: [then]};
      var copy = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
      audio.context.decodeAudioData(copy).then(function (buffer) {
        piece.buffer = buffer;
        var waiting = piece.waiting;
        piece.waiting = [];
        waiting.forEach(function (f) {
          f(buffer, false);
        });
      }, function () {
        err("audio: cannot decode " + name);
        delete audio.pieces[name];
      });
    }
  },

  quarvel_audio_effect__deps: ["$QuarvelAudio", "$FS"],
  quarvel_audio_effect: function (pathText, loop) {
    var audio = QuarvelAudio.get();
    if (!audio) {
      return;
    }
    var asked = performance.now();
    QuarvelAudio.withPiece(audio, UTF8ToString(pathText), function (buffer, ready) {
      if (ready || performance.now() - asked < 300) {
        QuarvelAudio.start(audio, buffer, audio.effects, loop != 0);
      }
    });
  },

  quarvel_audio_music__deps: ["$QuarvelAudio", "$FS"],
  quarvel_audio_music: function (pathText, loop) {
    var audio = QuarvelAudio.get();
    if (!audio) {
      return;
    }
    QuarvelAudio.stopMusic(audio);
    var ticket = audio.wanted = {};
    var path = UTF8ToString(pathText);
    audio.musicPath = path;
    QuarvelAudio.withPiece(audio, path, function (buffer) {
      if (audio.wanted === ticket) {
        audio.playing = QuarvelAudio.start(audio, buffer, audio.music, loop != 0);
      }
    });
  },

  quarvel_audio_stop__deps: ["$QuarvelAudio"],
  quarvel_audio_stop: function (release) {
    var audio = QuarvelAudio.get();
    if (!audio) {
      return;
    }
    QuarvelAudio.stopMusic(audio);
    if (release != 0 && audio.musicPath) {
      delete audio.pieces[audio.musicPath];
    }
  },

  quarvel_audio_volume__deps: ["$QuarvelAudio"],
  quarvel_audio_volume: function (volume) {
    var audio = QuarvelAudio.get();
    if (audio) {
      audio.effects.gain.value = volume;
    }
  },

  // Refused outside a gesture (a phone's rule); the next one tries again.
  quarvel_audio_unlock__deps: ["$QuarvelAudio"],
  quarvel_audio_unlock: function () {
    var audio = QuarvelAudio.get();
    if (audio && audio.context.state != "running") {
      var resumed = audio.context.resume();
      if (resumed && resumed.catch) {
        resumed.catch(function () {});
      }
    }
  }
});
