#include "app/Version.h"

namespace swish {
const char* versionString() { return "0.1"; }
}  // namespace swish
