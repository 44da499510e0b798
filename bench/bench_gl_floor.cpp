// What the bare window costs on this machine's GL, to read bench_frame's figures against: a
// program that opens the game's window (GLFW, a GL 3.3 core context), fills the screen with
// one trivially shaded triangle and presents it. No scene, no textures, no text.
//
// Start (BM_FloorStart): process start to the first presented frame, each way of drawing in a
// fresh process of its own (this binary run with --child), the ways taken in turn so that a
// shared machine's mood falls on all of them alike:
//   plain     single-sampled, straight onto the window;
//   blit      4x multisampled, resolved with glBlitFramebuffer (what the web build does);
//   shader    4x multisampled, averaged by a shader reading the samples (the desktop game);
//   game      the same, the window opened as the game opens its own: no compose table for the
//             X input method (the game reads no typed text), the GL driver loaded on a worker
//             and the frame's memory faulted in on another while the display comes up. The other
//             three open it with GLFW's defaults, as they always have, so that figures from
//             before stay comparable.
// Frame (BM_FloorFrame): present-to-present times of the same drawing at 1280x720.
//
// Run under Xvfb on Mesa's software renderer as bench_frame is:
//   LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1920x1080x24" build/release/bench_gl_floor
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "platform/desktop/DriverPreload.h"
#include "platform/desktop/WarmHeap.h"
#include "platform/gl/GlFunctions.h"

namespace {

using Clock = std::chrono::steady_clock;
const Clock::time_point g_processStart = Clock::now();  // static initialisation: before main()
constexpr int kWidth = 1280, kHeight = 720, kSamples = 4;
enum Mode { kPlain = 0, kBlit = 1, kShader = 2, kGame = 3, kModeCount = 4 };
constexpr const char* kModeNames[kModeCount] = {"plain", "blit", "shader", "game"};

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

GLuint program(const char* vertex, const char* fragment) {
    GLuint p = swish::gl::CreateProgram();
    for (auto [kind, body] : {std::pair{GL_VERTEX_SHADER, vertex}, std::pair{GL_FRAGMENT_SHADER, fragment}}) {
        GLuint s = swish::gl::CreateShader(kind);
        const char* parts[] = {"#version 330 core\n", body};
        swish::gl::ShaderSource(s, 2, parts, nullptr);
        swish::gl::CompileShader(s);
        swish::gl::AttachShader(p, s);
        swish::gl::DeleteShader(s);
    }
    swish::gl::LinkProgram(p);
    GLint ok = 0;
    swish::gl::GetProgramiv(p, GL_LINK_STATUS, &ok);
    return ok ? p : 0;
}

constexpr const char* kVertex =
    "void main() { vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));"
    " gl_Position = vec4(p * 2.0 - 1.0, 0.5, 1.0); }";
constexpr const char* kFill = "out vec4 c; void main() { c = vec4(gl_FragCoord.x / 1280.0, 0.5, 0.2, 1.0); }";
constexpr const char* kAverage =
    "uniform sampler2DMS f; out vec4 c; void main() { ivec2 p = ivec2(gl_FragCoord.xy);"
    " c = (texelFetch(f, p, 0) + texelFetch(f, p, 1) + texelFetch(f, p, 2) + texelFetch(f, p, 3)) * 0.25; }";

// A window drawing one way; frames() presents n frames and returns their times.
class Floor {
public:
    bool open(Mode mode, std::string& error) {
        mode_ = mode == kGame ? kShader : mode;
        if (mode == kGame && !std::getenv("XCOMPOSEFILE")) ::setenv("XCOMPOSEFILE", "/dev/null", 0);
        std::future<bool> driver = mode == kGame ? swish::preloadGlDriver() : std::future<bool>();
        std::optional<swish::WarmHeap> warm;
        if (mode == kGame) warm.emplace(swish::WarmHeap::forFirstFrame(kWidth, kHeight));
        if (!glfwInit()) return error = "no display", false;
        glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
        glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
        glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
        glfwWindowHint(GLFW_DEPTH_BITS, 0);
        window_ = glfwCreateWindow(kWidth, kHeight, "floor", nullptr, nullptr);
        if (!window_) return error = "no GL 3.3 core context", false;
        glfwMakeContextCurrent(window_);
        glfwSwapInterval(0);
        if (!swish::gl::load(error)) return false;
        contextMs = msSince(g_processStart);
        if (warm) warm->release();
        namespace gl = swish::gl;
        fill_ = program(kVertex, kFill);
        average_ = mode_ == kShader ? program(kVertex, kAverage) : 0;
        if (!fill_ || (mode_ == kShader && !average_)) return error = "a shader does not build", false;
        gl::GenVertexArrays(1, &vao_);
        if (mode_ == kPlain) return true;
        gl::GenFramebuffers(1, &fbo_);
        gl::BindFramebuffer(GL_FRAMEBUFFER, fbo_);
        gl::GenRenderbuffers(2, rb_.data());
        if (mode_ == kShader) {
            gl::GenTextures(1, &tex_);
            gl::BindTexture(GL_TEXTURE_2D_MULTISAMPLE, tex_);
            gl::TexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, kSamples, GL_RGBA8, kWidth, kHeight, GL_TRUE);
            gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D_MULTISAMPLE, tex_, 0);
        } else {
            gl::BindRenderbuffer(GL_RENDERBUFFER, rb_[0]);
            gl::RenderbufferStorageMultisample(GL_RENDERBUFFER, kSamples, GL_RGBA8, kWidth, kHeight);
            gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb_[0]);
        }
        gl::BindRenderbuffer(GL_RENDERBUFFER, rb_[1]);
        gl::RenderbufferStorageMultisample(GL_RENDERBUFFER, kSamples, GL_DEPTH_COMPONENT24, kWidth, kHeight);
        gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, rb_[1]);
        if (gl::CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            return error = "the multisampled framebuffer is incomplete", false;
        return true;
    }

    // GLFW stays initialised: main() holds the display open for the whole run, since a
    // virtual X server resets when its last client leaves and refuses the next for a while.
    ~Floor() {
        if (window_) glfwDestroyWindow(window_);
    }

    std::vector<double> frames(int n) {
        namespace gl = swish::gl;
        std::vector<double> times;
        Clock::time_point last = Clock::now();
        for (int i = 0; i < n; ++i) {
            gl::BindFramebuffer(GL_FRAMEBUFFER, fbo_);
            gl::Viewport(0, 0, kWidth, kHeight);
            gl::ClearColor(0.1f, 0.2f, 0.3f, 1);
            gl::Clear(GL_COLOR_BUFFER_BIT | (fbo_ ? GL_DEPTH_BUFFER_BIT : 0));
            gl::Enable(GL_DEPTH_TEST);
            gl::UseProgram(fill_);
            gl::BindVertexArray(vao_);
            gl::DrawArrays(GL_TRIANGLES, 0, 3);
            gl::Disable(GL_DEPTH_TEST);
            if (mode_ == kBlit) {
                gl::BindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
                gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
                gl::BlitFramebuffer(0, 0, kWidth, kHeight, 0, 0, kWidth, kHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            } else if (mode_ == kShader) {
                gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
                gl::UseProgram(average_);
                gl::DrawArrays(GL_TRIANGLES, 0, 3);
            }
            glfwSwapBuffers(window_);
            glfwPollEvents();
            const Clock::time_point now = Clock::now();
            times.push_back(std::chrono::duration<double, std::milli>(now - last).count());
            last = now;
        }
        return times;
    }

    double contextMs = 0;

private:
    Mode mode_ = kPlain;
    GLFWwindow* window_ = nullptr;
    GLuint fill_ = 0, average_ = 0, vao_ = 0, fbo_ = 0, tex_ = 0;
    std::array<GLuint, 2> rb_{};
};

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// --child MODE: open, present one frame, print "context_ms first_frame_ms".
int child(Mode mode) {
    Floor f;
    std::string error;
    if (!f.open(mode, error)) {
        std::fprintf(stderr, "bench_gl_floor: %s\n", error.c_str());
        return 1;
    }
    f.frames(1);
    std::printf("%.3f %.3f\n", f.contextMs, msSince(g_processStart));
    return 0;
}

std::string g_self;  // this binary, for the child runs

void BM_FloorStart(benchmark::State& state) {
    std::array<std::vector<double>, kModeCount> first;
    std::vector<double> context;
    for (auto _ : state) {
        for (int round = 0; round < 7; ++round)
            for (int m = 0; m < kModeCount; ++m) {
                const std::string cmd = "'" + g_self + "' --child " + std::to_string(m);
                FILE* p = popen(cmd.c_str(), "r");
                double c = 0, f = 0;
                const bool ok = p && std::fscanf(p, "%lf %lf", &c, &f) == 2;
                if (p) pclose(p);
                if (!ok) return state.SkipWithError("a child run failed (no display?)");
                first[size_t(m)].push_back(f);
                context.push_back(c);
            }
    }
    state.counters["context_ms"] = median(context);
    for (int m = 0; m < kModeCount; ++m)
        state.counters[std::string("first_frame_") + kModeNames[m] + "_ms"] = median(first[size_t(m)]);
}
BENCHMARK(BM_FloorStart)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FloorFrame(benchmark::State& state) {
    const auto mode = static_cast<Mode>(state.range(0));
    Floor f;
    std::string error;
    if (!f.open(mode, error)) return state.SkipWithError(error.c_str());
    std::vector<double> times;
    for (auto _ : state) {
        f.frames(30);  // past the first frames' shader compiles
        times = f.frames(300);
    }
    state.SetLabel(kModeNames[mode]);
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["p95_ms"] = times[times.size() * 95 / 100];
}
BENCHMARK(BM_FloorFrame)->DenseRange(0, kModeCount - 1)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0) {
        const int m = std::atoi(argv[2]);
        return m >= 0 && m < kModeCount ? child(static_cast<Mode>(m)) : 2;
    }
    std::array<char, 4096> self{};
    const ssize_t n = readlink("/proc/self/exe", self.data(), self.size() - 1);
    g_self = n > 0 ? std::string(self.data(), size_t(n)) : argv[0];
    const bool display = glfwInit();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (display) glfwTerminate();
    return 0;
}
