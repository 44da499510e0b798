#pragma once
#include <map>
#include <string>

#include "platform/core/Asset.h"
#include "platform/math/Vec.h"

namespace swish {

// Colour and named float properties shared by the renderers that use it.
class Material final : public Asset {
public:
    static constexpr const char* kKind = "material";
    Material(ObjectTable& t, std::string name) : Asset(t, std::move(name)) {}
    const char* kind() const override { return kKind; }
    // The main colour; the colour property named kMainColor reads and writes it.
    static constexpr const char* kMainColor = "_Color";
    Color color = Color::white();
    void setFloat(const std::string& prop, float v) { floats_[prop] = v; }
    float getFloat(const std::string& prop) const;  // 0 when absent
    bool hasFloat(const std::string& prop) const { return floats_.count(prop) > 0; }
    void setColor(const std::string& prop, Color c);
    Color getColor(const std::string& prop) const;  // white when absent
    bool hasColor(const std::string& prop) const;

private:
    std::map<std::string, float> floats_;
    std::map<std::string, Color> colors_;
};

}  // namespace swish
