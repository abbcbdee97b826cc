/*
 * Reads timed input from text, one event a line, and hands the events out frame by frame. The
 * whole text is checked when it is adopted; after that only the text and a cursor are kept, and
 * each event is parsed again when its turn comes, with at most one waiting in pending_. Frame
 * numbers never go down within an adopted script, so looking at that one event is enough to know
 * whether more are due.
 */
#include "host/InputScript.h"

#include "host/KeyControl.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

namespace {

// Only digits are let through, since strtol by itself would also take a sign or leading blanks.
// Ten digits fit a 64-bit long; where long has 32 bits, strtol stops at its largest value. Frame 0
// is refused because frames count from 1.
bool parseFrame(const std::string& word, long& frame) {
    if (word.empty() || word.size() > 10 || word.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    frame = std::strtol(word.c_str(), nullptr, 10);
    return frame >= 1;
}

// A position far beyond any screen is a typing mistake, and would not survive the game's cast to int.
constexpr float kFarthestCoordinate = 100000.0f;

bool parseCoordinate(const std::string& word, float& value) {
    char* end = nullptr;
    // strtof sets errno on a range error but does not clear it, so an old value would condemn a
    // good number. The end pointer refuses trailing text such as 12px, and isfinite refuses the
    // "nan" and "inf" that strtof accepts.
    errno = 0;
    value = std::strtof(word.c_str(), &end);
    return !word.empty() && end == word.c_str() + word.size() && errno == 0 && std::isfinite(value) &&
           std::fabs(value) <= kFarthestCoordinate;
}

// Also serves parseLine as the test for a touch event, so on false `phase` is left as it was.
bool touchPhase(const std::string& word, engine::TouchPhase& phase) {
    struct Name {
        const char* word;
        engine::TouchPhase phase;
    };
    for (const Name name :
         {Name{"down", engine::TouchPhase::Began}, Name{"move", engine::TouchPhase::Moved},
          Name{"up", engine::TouchPhase::Ended}, Name{"cancel", engine::TouchPhase::Cancelled}}) {
        if (word == name.word) {
            phase = name.phase;
            return true;
        }
    }
    return false;
}

// One line that is not blank or a comment; "" when it is good, else what is wrong with it.
std::string parseLine(const std::vector<std::string>& words, ScriptEvent& event) {
    // The caller must pass at least one word; both callers skip empty lines first.
    if (!parseFrame(words[0], event.frame)) {
        return "'" + words[0] + "' is not a frame number (1 or more)";
    }
    if (words.size() < 2) {
        return "an event is missing after the frame number";
    }
    const std::string& name = words[1];
    const size_t arguments = words.size() - 2;
    if (touchPhase(name, event.phase)) {
        if (arguments == 0 || arguments % 2 != 0) {
            return "'" + name + "' takes X Y pairs";
        }
        event.kind = ScriptEvent::Kind::Touch;
        for (size_t i = 2; i < words.size(); i += 2) {
            engine::Touch touch;
            // The id is the pair's place on its line: "down 10 20 30 40" makes touch 0 at 10,20
            // and touch 1 at 30,40. Later lines must list the fingers in the same order to keep
            // their ids, and "up 30 40" alone names touch 0.
            touch.id = static_cast<int>(event.touches.size());
            if (!parseCoordinate(words[i], touch.x) || !parseCoordinate(words[i + 1], touch.y)) {
                return "'" + words[i] + " " + words[i + 1] + "' is not a position";
            }
            event.touches.push_back(touch);
        }
        return "";
    }
    struct Plain {
        const char* word;
        ScriptEvent::Kind kind;
    };
    for (const Plain plain :
         {Plain{"background", ScriptEvent::Kind::Background},
          Plain{"foreground", ScriptEvent::Kind::Foreground}, Plain{"quit", ScriptEvent::Kind::Quit},
          Plain{"backspace", ScriptEvent::Kind::Backspace}, Plain{"return", ScriptEvent::Kind::Return}}) {
        if (name == plain.word) {
            event.kind = plain.kind;
            return arguments == 0 ? "" : "'" + name + "' takes no arguments";
        }
    }
    if (name == "screenshot") {
        if (arguments != 1) {
            return "'screenshot' takes one path";
        }
        event.kind = ScriptEvent::Kind::Screenshot;
        // The path is a single word, so it can hold neither blanks nor a '#'.
        event.path = words[2];
        return "";
    }
    if (name == "key") {
        HostKey key = HostKey::Escape;
        if (arguments != 1 || !parseHostKey(words[2], key)) {
            return "'key' takes one of escape, enter, space, n, up, down, left, right, start";
        }
        event.kind = ScriptEvent::Kind::Key;
        // The word is kept, not the HostKey, which was parsed only to check it.
        event.text = words[2];
        return "";
    }
    if (name == "point") {
        engine::Touch at;
        if (arguments != 2 || !parseCoordinate(words[2], at.x) || !parseCoordinate(words[3], at.y)) {
            return "'point' takes one X Y position";
        }
        event.kind = ScriptEvent::Kind::Point;
        event.touches.push_back(at);
        return "";
    }
    if (name == "text") {
        if (arguments == 0) {
            return "'text' takes the words typed";
        }
        event.kind = ScriptEvent::Kind::Text;
        for (size_t i = 2; i < words.size(); ++i) {
            // The words are joined again with single spaces, so a run of blanks in the script is
            // typed as one.
            event.text += (i > 2 ? " " : "") + words[i];
        }
        return "";
    }
    return "unknown event '" + name + "'";
}

// The line of `text` that starts at `at`, without its line feed and its comment; `at` moves past it.
std::vector<std::string> nextLine(const std::string& text, size_t& at) {
    const size_t feed = text.find('\n', at);
    const size_t end = feed == std::string::npos ? text.size() : feed;
    std::string line = text.substr(at, end - at);
    // A last line without a line feed moves `at` to the end of the text, which ends the callers'
    // loops.
    at = feed == std::string::npos ? text.size() : feed + 1;
    const size_t hash = line.find('#');
    if (hash != std::string::npos) {
        line.erase(hash);
    }
    // Reading by words also drops the carriage return of a line that ends in CR LF.
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;) {
        words.push_back(word);
    }
    return words;
}

}  // namespace

bool InputScript::parse(const std::string& text, std::string& error) {
    return adopt(text, error);
}

// The members change only after every line has passed, so a refused text leaves the script that
// was there before untouched.
bool InputScript::adopt(std::string text, std::string& error) {
    // Every line is read once here, only to be checked; the events are made again when they are due.
    size_t at = 0;
    size_t end = 0;
    long lastFrame = 0;
    bool any = false;
    // Blank and comment lines are counted too, so the number in a message is the line as an editor
    // shows it.
    for (int number = 1; at < text.size(); ++number) {
        const std::vector<std::string> words = nextLine(text, at);
        if (words.empty()) {
            continue;
        }
        ScriptEvent event;
        std::string problem = parseLine(words, event);
        // Equal frames are fine: 5, 5, 7 passes, while 7 then 5 is refused. nextEventFor relies on
        // this order.
        if (problem.empty() && any && event.frame < lastFrame) {
            problem = "frame " + words[0] + " comes before frame " + std::to_string(lastFrame);
        }
        if (!problem.empty()) {
            error = std::to_string(number) + ": " + problem;
            return false;
        }
        lastFrame = event.frame;
        any = true;
        // Just past the last event, so blank lines and comments after it are not read again. A
        // script with no events ends at 0 and gives none.
        end = at;
    }
    text_ = std::move(text);
    cursor_ = 0;
    end_ = end;
    pending_.reset();
    return true;
}

bool InputScript::load(const std::string& path, std::string& error) {
    // A folder opens as an empty stream and /dev/zero never ends: neither is a script.
    std::error_code status;
    if (std::filesystem::is_directory(path, status)) {
        error = path + ": is a folder, not a script";
        return false;
    }
    // Cleared so that the message cannot report an older, unrelated error.
    errno = 0;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = path + ": cannot read the script" +
                (errno != 0 ? std::string(" (") + std::strerror(errno) + ")" : "");
        return false;
    }
    std::string text;
    std::vector<char> block(64 * 1024);
    // The last, short block makes read fail but still leaves a count, so it is kept; the next read
    // gets nothing and ends the loop. Checking the size before appending keeps `text` within
    // MAX_BYTES even for a source that never ends.
    while (file.read(block.data(), static_cast<std::streamsize>(block.size())) || file.gcount() > 0) {
        const size_t got = static_cast<size_t>(file.gcount());
        if (text.size() + got > MAX_BYTES) {
            error =
                path + ": larger than " + std::to_string(MAX_BYTES >> 20) + " MiB, too large for a script";
            return false;
        }
        text.append(block.data(), got);
    }
    if (!adopt(std::move(text), error)) {
        // adopt's message starts with the line number, so the two join as in "demo.txt:3: unknown
        // event 'jump'".
        error = path + ":" + error;
        return false;
    }
    return true;
}

// Does nothing while an event is waiting, so it can be called before each look at pending_ without
// skipping one.
void InputScript::readNext() {
    while (!pending_ && cursor_ < end_) {
        const std::vector<std::string> words = nextLine(text_, cursor_);
        if (words.empty()) {
            continue;
        }
        auto event = std::make_unique<ScriptEvent>();
        // Checked when the script was adopted, so it parses.
        if (parseLine(words, *event).empty()) {
            pending_ = std::move(event);
        }
    }
}

// Gives one event a call, in script order, and is called again until it returns false. An event of
// an earlier frame that was not fetched then is still handed out, not lost; a later one stays in
// pending_.
bool InputScript::nextEventFor(long frame, ScriptEvent& event) {
    readNext();
    if (!pending_ || pending_->frame > frame) {
        return false;
    }
    event = std::move(*pending_);
    pending_.reset();
    return true;
}

// The same `event` is used for each round: it is moved from, then wholly assigned anew by
// nextEventFor.
std::vector<ScriptEvent> InputScript::takeEventsFor(long frame) {
    std::vector<ScriptEvent> due;
    for (ScriptEvent event; nextEventFor(frame, event);) {
        due.push_back(std::move(event));
    }
    return due;
}
