#pragma once
// Writes the event trace as JSON lines to a file or standard output, and emits the events
// that belong to the runner rather than to the engine: poses every frame and the final `end`.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace swish {

class Engine;

class TraceWriter {
public:
    TraceWriter() = default;
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;
    ~TraceWriter();

    // "-" is standard output.
    bool open(const std::string& path, std::string& error);
    bool isOpen() const { return out_ != nullptr; }
    // Makes this the engine's trace sink.
    void attach(Engine& engine);
    // Flushes and, for a file, closes it. False with the first write error ("cannot write
    // 'PATH': No space left on device") when any line failed to reach the file.
    bool finish(std::string& error);
    // Whether anyone may read the trace between frames: a page that owns the loop polls it as
    // the game plays. A headless run has frames back to back and nobody looks until its end.
    void setLive(bool live) { live_ = live; }
    // A frame's end: hands the held lines on when the trace is live or enough have gathered.
    void endFrame();
    // Hands the lines written since the last call on. Only the web build's standard output
    // holds lines back (natively, stdio's buffer does the batching).
    void flush();

private:
    void noteError();

    std::FILE* out_ = nullptr;
    bool owned_ = false;
    std::string path_;
    int errno_ = 0;  // of the first failed write; 0: none
    std::string line_;
    std::string held_;    // the web build's standard output: lines not yet handed to the page
    bool hold_ = false;
    bool live_ = true;
};

// `pose` for each named object present in the scene: world position and rotation (x, y, z, w).
void tracePoses(Engine& engine, const std::vector<std::string>& names);
// `end`: frames run, the text labels and the names of the active objects.
void traceEnd(Engine& engine, int64_t frames);

}  // namespace swish
