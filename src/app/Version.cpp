// The app library gains the runner, scripts and trace writer.
namespace swish {
const char* versionString() { return "0.1"; }
}  // namespace swish
