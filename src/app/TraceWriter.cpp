#include "app/TraceWriter.h"

#include "platform/math/Mathf.h"
#include <cerrno>

#include "platform/scene/Scene.h"
#include <cstdlib>
#include <cstring>

#include "platform/engine/Engine.h"
#include "platform/sceneio/SceneManager.h"
#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

namespace swish {

#ifdef __EMSCRIPTEN__
namespace {
// The web build's standard output reaches the page's print hook through the virtual terminal,
// one JavaScript call per character; this passes many lines in one call instead, each to the
// same hook. Under Node with no hook, the text goes to the process's standard output whole,
// as console.log would write it line by line.
EM_JS(void, swish_print_lines, (const char* text, size_t size), {
    var s = UTF8ToString(text, size);
    if (ENVIRONMENT_IS_NODE && !Module['print']) { process.stdout.write(s); return; }
    var lines = s.split('\n');
    lines.pop();  // the text ends with a newline
    lines.forEach(function (line) { out(line); });
});
}  // namespace
#endif

TraceWriter::~TraceWriter() {
    if (!out_) return;
    flush();
    std::fflush(out_);
    if (owned_) std::fclose(out_);
}

bool TraceWriter::open(const std::string& path, std::string& error) {
    path_ = path == "-" ? "standard output" : "'" + path + "'";
    if (path == "-") {
        out_ = stdout;
        owned_ = false;
#ifdef __EMSCRIPTEN__
        hold_ = true;
#endif
        return true;
    }
    out_ = std::fopen(path.c_str(), "w");
    owned_ = out_ != nullptr;
    if (!out_) error = "cannot write '" + path + "'";
    return out_ != nullptr;
}

void TraceWriter::attach(Engine& engine) {
    engine.trace().setSink([this](const nlohmann::json& j) {
        // Text from components is not guaranteed to be valid UTF-8; never let it stop a run.
        line_ = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        line_ += '\n';
        if (hold_) {
            held_ += line_;
            return;
        }
        if (std::fwrite(line_.data(), 1, line_.size(), out_) != line_.size()) noteError();
    });
}

void TraceWriter::noteError() {
    if (errno_ == 0) errno_ = errno ? errno : EIO;
}

void TraceWriter::endFrame() {
    // Each hand-over is a call out to JavaScript and, under Node, a write to the pipe: once a
    // frame, that cost a headless minute more than its lines' formatting. 64 KB is what a
    // Linux pipe takes without blocking.
    constexpr size_t kBatch = 64 << 10;
    if (live_ || held_.size() >= kBatch) flush();
}

void TraceWriter::flush() {
    if (held_.empty()) return;
#ifdef __EMSCRIPTEN__
    swish_print_lines(held_.data(), held_.size());
#endif
    held_.clear();
}

bool TraceWriter::finish(std::string& error) {
    if (!out_) return true;
    flush();
    errno = 0;
    if (std::fflush(out_) != 0 || std::ferror(out_)) noteError();
    if (owned_ && std::fclose(out_) != 0) noteError();
    out_ = nullptr;
    if (errno_ == 0) return true;
    error = "cannot write " + path_ + ": " + std::strerror(errno_);
    return false;
}

namespace {
// The double that prints as the float's shortest decimal (0.1, not 0.10000000149011612).
double shortest(float v) { return mathf::roundTripDouble(v); }
}  // namespace

void tracePoses(Engine& engine, const std::vector<std::string>& names) {
    Trace& trace = engine.trace();
    if (!trace.enabled()) return;
    for (const std::string& n : names) {
        SceneObject* o = engine.scene().find(n);
        if (!o) continue;
        const Vec3 p = o->position();
        const Quat q = o->rotation();
        trace.emit("pose", {{"obj", n},
                            {"pos", {shortest(p.x), shortest(p.y), shortest(p.z)}},
                            {"rot", {shortest(q.x), shortest(q.y), shortest(q.z), shortest(q.w)}}});
    }
}

void traceEnd(Engine& engine, int64_t frames) {
    Trace& trace = engine.trace();
    if (!trace.enabled()) return;
    nlohmann::json active = nlohmann::json::array();
    for (auto& o : engine.scene().objects())
        if (o->activeInHierarchy()) active.push_back(o->name());
    trace.emit("end", {{"frames", frames}, {"labels", sceneLabels(engine.scene())}, {"active", active}});
}

}  // namespace swish
