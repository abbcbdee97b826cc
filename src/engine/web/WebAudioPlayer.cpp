#include "engine/web/WebAudioPlayer.h"

#include <emscripten/emscripten.h>

#include <algorithm>

namespace engine {

namespace {

// One audio context for the page, made on first use; decoded pieces are kept by path. An effect whose first
// decoding takes longer than a blink is dropped rather than heard late; music starts when its decoding
// ends, unless it was stopped or replaced meanwhile.
// The body is JavaScript, which clang-format would break.
// clang-format off
EM_JS(void, quarvel_audio_call, (int what, const char* pathText, int loop, double volume), {
    var audio = Module.quarvelAudio;
    if (!audio) {
        var Context = window.AudioContext || window.webkitAudioContext;
        if (!Context) {
            return;
        }
        var context = new Context();
        audio = Module.quarvelAudio = {
            context : context,
            effects : context.createGain(),
            music : context.createGain(),
            pieces : {},
            playing : null,
            wanted : null,
            musicPath : ""
        };
        audio.effects.connect(context.destination);
        audio.music.connect(context.destination);
    }
    var path = pathText ? UTF8ToString(pathText) : "";
    function start(buffer, gain, repeat) {
        var source = audio.context.createBufferSource();
        source.buffer = buffer;
        source.loop = repeat;
        source.connect(gain);
        source.start();
        return source;
    }
    function stopMusic() {
        audio.wanted = null;
        if (audio.playing) {
            try {
                audio.playing.stop();
            } catch (e) {
            }
            audio.playing = null;
        }
    }
    function withPiece(name, then) {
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
        piece = audio.pieces[name] = {buffer : null, waiting : [then]};
        var copy = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
        audio.context.decodeAudioData(copy).then(
            function(buffer) {
                piece.buffer = buffer;
                var waiting = piece.waiting;
                piece.waiting = [];
                waiting.forEach(function(f) { f(buffer, false); });
            },
            function() {
                err("audio: cannot decode " + name);
                delete audio.pieces[name];
            });
    }
    if (what == 0) {
        var asked = performance.now();
        withPiece(path, function(buffer, ready) {
            if (ready || performance.now() - asked < 300) {
                start(buffer, audio.effects, loop != 0);
            }
        });
    } else if (what == 1) {
        stopMusic();
        var ticket = audio.wanted = {};
        audio.musicPath = path;
        withPiece(path, function(buffer) {
            if (audio.wanted === ticket) {
                audio.playing = start(buffer, audio.music, loop != 0);
            }
        });
    } else if (what == 2) {
        stopMusic();
        if (loop != 0 && audio.musicPath) {
            delete audio.pieces[audio.musicPath];
        }
    } else if (what == 3) {
        audio.effects.gain.value = volume;
    } else if (what == 4) {
        if (audio.context.state != "running") {
            // Refused outside a gesture; the next one tries again.
            var resumed = audio.context.resume();
            if (resumed && resumed.catch) {
                resumed.catch(function() {});
            }
        }
    }
});
// clang-format on

}  // namespace

void WebAudioPlayer::playEffect(const std::string& path, const bool loop) {
    quarvel_audio_call(0, path.c_str(), loop ? 1 : 0, 0.0);
}

void WebAudioPlayer::playBackgroundMusic(const std::string& path, const bool loop) {
    quarvel_audio_call(1, path.c_str(), loop ? 1 : 0, 0.0);
}

void WebAudioPlayer::stopBackgroundMusic(const bool releaseData) {
    quarvel_audio_call(2, nullptr, releaseData ? 1 : 0, 0.0);
}

void WebAudioPlayer::setEffectsVolume(const float volume) {
    quarvel_audio_call(3, nullptr, 0, static_cast<double>(std::clamp(volume, 0.0f, 1.0f)));
}

void WebAudioPlayer::unlock() {
    quarvel_audio_call(4, nullptr, 0, 0.0);
}

}  // namespace engine
