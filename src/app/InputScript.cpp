/*
 * Turns script text into a list of events, plays that list into the engine, and writes a run's
 * input back out in the same format. Parsing checks everything that can be judged from the text
 * alone, while names of UI objects are looked up only when their frame comes. The player walks the
 * sorted list with one index that only moves forward, so frames must be fed in rising order, each
 * before its step. The recorder runs after each step and must be finished to learn whether the
 * writes succeeded.
 */
#include "app/InputScript.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/engine/Engine.h"
#include "platform/runtime/Time.h"
#include "platform/scene/Scene.h"
#include "platform/sceneio/DataFile.h"
#include "platform/sceneio/JsonText.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Widgets.h"

namespace swish {

namespace {

// A half-open byte range within the line. Offsets are kept instead of text so that a name of
// several words can be cut out in one piece, inner spaces included.
struct Token {
    size_t begin, end;
};

// strtof needs a terminated string, hence the copy. The whole word must be used up, so "1.5x" is
// refused, and so are "nan", "inf" and "1e999", which overflows to infinity. `out` is written even
// when the result is false.
bool parseNumber(std::string_view s, float& out) {
    const std::string str(s);
    char* end = nullptr;
    out = std::strtof(str.c_str(), &end);
    return !str.empty() && *end == '\0' && std::isfinite(out);
}

}  // namespace

// Stops at the first bad line; `out` then still holds the events read before it.
bool InputScript::parse(std::string_view text, const std::string& file, InputScript& out, std::string& error) {
    out.file_ = file;
    out.events_.clear();
    // Checked before the lines are read, since the zero bytes of UTF-16 text would otherwise be
    // reported as a stray NUL.
    if (looksLikeUtf16(text)) {
        error = file + ": file is UTF-16: save it as UTF-8";
        return false;
    }
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a byte order mark
    int64_t lastFrame = 0;
    int lineNo = 0;
    size_t pos = 0;
    // With <=, a text that ends in a newline gives one more, empty line, which is skipped below
    // for having no words. Setting pos to one past the end is what ends the loop.
    while (pos <= text.size()) {
        size_t nl = text.find('\n', pos);
        if (nl == std::string_view::npos) nl = text.size();
        std::string_view line = text.substr(pos, nl - pos);
        pos = nl + 1;
        ++lineNo;
        // Looked for before the comment is cut off, so a NUL inside a comment is refused too.
        // Columns count from 1.
        if (size_t nul = line.find('\0'); nul != std::string_view::npos) {
            error = file + ":" + std::to_string(lineNo) + ": NUL byte at column " + std::to_string(nul + 1);
            return false;
        }
        // A '#' cuts the line wherever it stands, even inside a name, so a name containing one
        // cannot be written in a script.
        if (size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        std::vector<Token> tok;
        // A carriage return counts as space, so CRLF files read the same. The casts keep bytes
        // above 127 inside the range isspace accepts.
        for (size_t i = 0; i < line.size();) {
            while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
            if (i == line.size()) break;
            const size_t b = i;
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
            tok.push_back({b, i});
        }
        if (tok.empty()) continue;
        auto word = [&](size_t k) { return line.substr(tok[k].begin, tok[k].end - tok[k].begin); };
        // Returns false so that a caller can report and leave in one statement.
        auto bad = [&](const std::string& what) {
            error = file + ":" + std::to_string(lineNo) + ": " + what;
            return false;
        };

        ScriptEvent ev;
        ev.line = lineNo;
        const std::string_view f = word(0);
        // The number must fill the whole word: "12x" stops early and "+5" does not start, so both
        // are refused, as is a value too large for 64 bits.
        auto [p, ec] = std::from_chars(f.data(), f.data() + f.size(), ev.frame);
        if (ec != std::errc() || p != f.data() + f.size() || ev.frame < 0)
            return bad("expected a frame number (0 or more), got '" + std::string(f) + "'");
        // Equal frame numbers are fine and keep their order in the file. ScriptPlayer::feed relies
        // on this sorting, because it never looks back.
        if (ev.frame < lastFrame)
            return bad("frame " + std::to_string(ev.frame) + " comes after frame " + std::to_string(lastFrame) +
                       " (lines go in frame order)");
        lastFrame = ev.frame;
        if (tok.size() < 2) return bad("missing verb after the frame number");
        const std::string verb(word(1));
        const size_t nargs = tok.size() - 2;
        // Reports its own error, so the branches that use it just return false.
        auto noArgs = [&](ScriptEvent::Verb v) {
            if (nargs != 0) return bad(verb + " takes no arguments");
            ev.verb = v;
            return true;
        };
        if (verb == "down" || verb == "move" || verb == "up") {
            ev.verb = verb == "down" ? ScriptEvent::Verb::Down
                      : verb == "move" ? ScriptEvent::Verb::Move
                                       : ScriptEvent::Verb::Up;
            if (nargs != 2 || !parseNumber(word(2), ev.position.x) || !parseNumber(word(3), ev.position.y))
                return bad(verb + " needs X Y (two numbers)");
        } else if (verb == "key") {
            ev.verb = ScriptEvent::Verb::Key;
            if (nargs != 1 || (word(2) != "escape" && word(2) != "home")) return bad("key needs escape or home");
            ev.key = word(2) == "escape" ? Key::Escape : Key::Home;
        } else if (verb == "pause") {
            if (!noArgs(ScriptEvent::Verb::Pause)) return false;
        } else if (verb == "resume") {
            if (!noArgs(ScriptEvent::Verb::Resume)) return false;
        } else if (verb == "quit") {
            if (!noArgs(ScriptEvent::Verb::Quit)) return false;
        } else if (verb == "click") {
            ev.verb = ScriptEvent::Verb::Click;
            if (nargs < 1) return bad("click needs the NAME of a UI object");
            // Runs from the first argument to the end of the last one, so `5 click Play Again`
            // names "Play Again" with its space.
            ev.name = line.substr(tok[2].begin, tok.back().end - tok[2].begin);
        } else if (verb == "slide") {
            ev.verb = ScriptEvent::Verb::Slide;
            // The value is the last word and everything before it is the name: `5 slide Music
            // Volume 0.5` sets "Music Volume" to 0.5.
            if (nargs < 2 || !parseNumber(word(tok.size() - 1), ev.value))
                return bad("slide needs the NAME of a slider and a VALUE");
            ev.name = line.substr(tok[2].begin, tok[tok.size() - 2].end - tok[2].begin);
        } else if (verb == "dt") {
            ev.verb = ScriptEvent::Verb::Dt;
            // 0 is a frame in which no time passes (a window's first); other times have a floor.
            if (nargs != 1 || !parseNumber(word(2), ev.value) ||
                !(ev.value == 0 || ev.value >= Time::kMinFrameTime))
                return bad("dt needs a frame time in seconds (0, or at least 0.0001)");
        } else {
            return bad("unknown verb '" + verb + "' (down, move, up, key, pause, resume, click, slide, dt, quit)");
        }
        out.events_.push_back(std::move(ev));
    }
    return true;
}

// Passes the path on as the file name, so parse errors point at it. Reading is capped at
// kMaxScriptFileBytes, and an empty `problem` falls back to the general message.
bool InputScript::load(const std::string& path, InputScript& out, std::string& error) {
    std::string text, problem;
    if (!readDataFile(path, kMaxScriptFileBytes, text, problem)) {
        error = path + (problem.empty() ? ": cannot read the input script" : ": " + problem);
        return false;
    }
    return parse(text, path, out, error);
}

// Queues the events of one frame in file order. On failure next_ stays at the failing event, and
// the events before it have already reached the engine.
bool ScriptPlayer::feed(Engine& engine, int64_t frame, FrameRequest& req, std::string& error) {
    const auto& evs = script_.events();
    while (next_ < evs.size() && evs[next_].frame < frame) ++next_;  // frames that never ran
    for (; next_ < evs.size() && evs[next_].frame == frame; ++next_) {
        const ScriptEvent& ev = evs[next_];
        auto bad = [&](const std::string& what) {
            error = script_.file() + ":" + std::to_string(ev.line) + ": " + what;
            return false;
        };
        Input& in = engine.input();
        switch (ev.verb) {
            case ScriptEvent::Verb::Down: in.pointerDown(ev.position); break;
            case ScriptEvent::Verb::Move: in.pointerMove(ev.position); break;
            case ScriptEvent::Verb::Up: in.pointerUp(ev.position); break;
            case ScriptEvent::Verb::Key: in.queueKey(ev.key); break;
            case ScriptEvent::Verb::Pause:
            case ScriptEvent::Verb::Resume: {
                engine.sendApplicationPause(ev.verb == ScriptEvent::Verb::Pause);
                break;
            }
            case ScriptEvent::Verb::Click: {
                Vec2 p;
                // The name is looked up before the frame is stepped, so an object that this very
                // frame would create is not found yet.
                if (!engine.ui().screenCenterOf(ev.name, p)) return bad("no UI object named '" + ev.name + "' to click");
                in.pointerDown(p);
                in.pointerUp(p);
                break;
            }
            case ScriptEvent::Verb::Slide: {
                SceneObject* o = engine.scene().find(ev.name);
                // A missing object and an object without a Slider end in the same error.
                Slider* s = o ? o->getComponent<Slider>() : nullptr;
                if (!s) return bad("no slider named '" + ev.name + "'");
                const Vec2 to = s->screenPointForValue(ev.value);
                // A whole drag within one frame: pressed where the current value sits, then moved
                // to and released at the point of the wanted value.
                in.pointerDown(s->screenPointForValue(s->value()));
                in.pointerMove(to);
                in.pointerUp(to);
                break;
            }
            case ScriptEvent::Verb::Dt:
                // Nothing here resets the request, so this frame time holds until the next `dt`
                // line.
                req.dt = ev.value;
                req.dtSet = true;
                break;
            // Only raises a flag: later events of the same frame are still queued, and the caller
            // still runs the frame.
            case ScriptEvent::Verb::Quit: req.quit = true; break;
        }
    }
    return true;
}

// Closes the file when a run ends without finish(), which sets out_ to null to prevent a second
// close. Such a record has no `quit` line.
InputRecorder::~InputRecorder() {
    if (out_) std::fclose(out_);
}

// Mode "w" empties an existing file at once, so the caller must first rule out that it is the
// script about to be played.
bool InputRecorder::open(const std::string& path, std::string& error) {
    out_ = std::fopen(path.c_str(), "w");
    if (!out_) {
        error = "cannot write '" + path + "'";
        return false;
    }
    path_ = path;
    std::fputs("# swish input, recorded; replay with --input\n", out_);
    return true;
}

// Does nothing unless open() succeeded. Clicks and slides appear as the pointer events they
// became, so a replay needs no object names.
void InputRecorder::frame(Engine& engine, int64_t frame, float dt) {
    if (!out_) return;
    const long long f = frame;
    // %.9g prints every float so that it reads back as the same float.
    if (dt != lastDt_) {
        // lastDt_ starts at -1, so the first frame writes its time, even 0. Frame times 0, 0.02,
        // 0.02 give lines for frames 0 and 1 only.
        std::fprintf(out_, "%lld dt %.9g\n", f, double(dt));
        lastDt_ = dt;
    }
    for (bool p : engine.pausesThisFrame()) std::fprintf(out_, "%lld %s\n", f, p ? "pause" : "resume");
    for (const PointerEvent& e : engine.input().pointerEvents()) {
        const char* verb = e.kind == PointerEvent::Kind::Down ? "down" : e.kind == PointerEvent::Kind::Up ? "up" : "move";
        std::fprintf(out_, "%lld %s %.9g %.9g\n", f, verb, double(e.position.x), double(e.position.y));
    }
    if (engine.input().keyDown(Key::Escape)) std::fprintf(out_, "%lld key escape\n", f);
    if (engine.input().keyDown(Key::Home)) std::fprintf(out_, "%lld key home\n", f);
    if (std::ferror(out_)) noteError();  // errno still says why
}

// Without an open record there is nothing to do and the result is true. A negative lastFrame means
// no frame ran, so no `quit` is written.
bool InputRecorder::finish(int64_t lastFrame, std::string& error) {
    if (!out_) return true;
    if (lastFrame >= 0) std::fprintf(out_, "%lld quit\n", static_cast<long long>(lastFrame));
    // Cleared so that a failure below is not blamed on a code left by some earlier call. An error
    // already noted by frame() is kept in errno_.
    errno = 0;
    // Buffered text may reach the disk only now, so a full disk can first show here or in the
    // close.
    if (std::fflush(out_) != 0 || std::ferror(out_)) noteError();
    if (std::fclose(out_) != 0) noteError();
    out_ = nullptr;
    if (errno_ == 0) return true;
    error = "cannot write '" + path_ + "': " + std::strerror(errno_);
    return false;
}

// Keeps the first error only. EIO stands in when errno is 0, since errno_ == 0 has to mean that
// nothing failed.
void InputRecorder::noteError() {
    if (errno_ == 0) errno_ = errno ? errno : EIO;
}

}  // namespace swish
