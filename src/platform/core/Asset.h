#pragma once
// Assets are engine objects named in scene files by name only (clips, templates, mixers,
// materials, fonts). Each asset type names its kind, which is how scene fields look it up.
#include "platform/core/EngineObject.h"

namespace swish {

class Asset : public EngineObject {
public:
    virtual const char* kind() const = 0;

protected:
    using EngineObject::EngineObject;
};

}  // namespace swish
