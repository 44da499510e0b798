#pragma once
// The event trace: one JSON object per event. The engine stamps every event with the frame,
// the scaled game time and the real time; the sink decides where lines go (the runner writes
// JSON lines, tests keep them in memory). Without a sink nothing is built.
#include <functional>
#include <nlohmann/json.hpp>
#include <string_view>

namespace swish {

class Time;

class Trace {
public:
    using Sink = std::function<void(const nlohmann::json&)>;

    explicit Trace(const Time& time) : time_(time) {}
    void setSink(Sink s) { sink_ = std::move(s); }
    bool enabled() const { return bool(sink_); }
    // `fields` is merged after the stamp: {"f","t","rt","ev", ...fields}.
    void emit(std::string_view ev, nlohmann::json fields = nlohmann::json::object());

private:
    const Time& time_;
    Sink sink_;
};

}  // namespace swish
