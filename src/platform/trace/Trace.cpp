/*
 * Stamps frame and clocks first, then merges the caller's fields and calls the sink before
 * returning.
 */
#include "platform/trace/Trace.h"

#include "platform/math/Mathf.h"
#include "platform/runtime/Time.h"

namespace swish {

void Trace::emit(std::string_view ev, nlohmann::json fields) {
    if (!sink_) return;
    nlohmann::json line = nlohmann::json::object();
    line["f"] = time_.frameCount();
    line["t"] = mathf::roundTripDouble(time_.time());
    line["rt"] = mathf::roundTripDouble(time_.realtimeSinceStartup());
    line["ev"] = ev;
    // A field named like a stamp key, such as "t", replaces the stamped value.
    for (auto& [k, v] : fields.items()) line[k] = std::move(v);
    sink_(line);
}

}  // namespace swish
