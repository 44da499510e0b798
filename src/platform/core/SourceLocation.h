#pragma once
// std::source_location under one name. Emscripten's older libc++ and clang 14 with libstdc++
// lack it; there clang's builtins give the same facts (the function's bare name rather than
// its whole signature).
#if __has_include(<source_location>)
#include <source_location>
#endif
// libstdc++ ships the header but defines the class only for compilers with the builtin it
// needs (clang 14 has none), so the feature macro decides, not the header.
#if defined(__cpp_lib_source_location)
namespace swish {
using SourceLocation = std::source_location;
}  // namespace swish
#else
#include <cstdint>
namespace swish {
class SourceLocation {
public:
    static constexpr SourceLocation current(const char* function = __builtin_FUNCTION(),
                                            const char* file = __builtin_FILE(),
                                            std::uint_least32_t line = __builtin_LINE()) noexcept {
        SourceLocation l;
        l.function_ = function;
        l.file_ = file;
        l.line_ = line;
        return l;
    }
    constexpr const char* function_name() const noexcept { return function_; }
    constexpr const char* file_name() const noexcept { return file_; }
    constexpr std::uint_least32_t line() const noexcept { return line_; }

private:
    const char* function_ = "";
    const char* file_ = "";
    std::uint_least32_t line_ = 0;
};
}  // namespace swish
#endif
