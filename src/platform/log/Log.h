#pragma once
// Warning log: standard error and the trace.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace swish {

class Trace;

class Log {
public:
    explicit Log(Trace& trace) : trace_(trace) {}
    void warning(std::string_view text);
    // Tests silence standard error and read the warnings back.
    void setEchoToStderr(bool on) { echo_ = on; }
    const std::vector<std::string>& warnings() const { return warnings_; }

private:
    Trace& trace_;
    bool echo_ = true;
    std::vector<std::string> warnings_;
};

}  // namespace swish
