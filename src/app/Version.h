#pragma once
namespace swish {
const char* versionString();
}  // namespace swish
