#pragma once
// Reads a data file (a scene, the build list, an input script) whole, but only a regular file
// and only up to a size: a path naming a folder, a pipe or a device is refused before anything
// is read from it, so a run neither blocks on a pipe nor reads a device without end.
#include <cstddef>
#include <string>

namespace swish {

// Scene files and the build list; input scripts.
constexpr size_t kMaxSceneFileBytes = size_t(64) << 20;
constexpr size_t kMaxScriptFileBytes = size_t(64) << 20;

// False with what is wrong, worded to follow the path ("is a folder, not a file", "is larger
// than 64 MiB"), or an empty `problem` when the file cannot be opened or read (errno says why).
bool readDataFile(const std::string& path, size_t maxBytes, std::string& out, std::string& problem);

// "a folder", "a named pipe", ... for a stat mode that is not a regular file.
const char* fileKindName(unsigned mode);

}  // namespace swish
