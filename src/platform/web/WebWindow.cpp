// The window front end in a browser: two WebGL 2 contexts on two canvases that fill the page,
// one over the other. The top one, the page's canvas, is sized to its CSS size times the device
// pixel ratio and holds the flat layers (HUD, text, swipe trail, fade) over transparent black;
// the one under it holds the 3D scene at the resolution controller's share of those pixels,
// and the page's compositor stretches it, which it does while laying the canvases on the
// screen anyway: on a software renderer at pixel ratio 2.6 a stretch of our own over every
// device pixel cost more than the whole scene. touch and mouse as the primary
// pointer, Escape and Home keys and page visibility, all from emscripten's HTML5 callbacks
// (GLFW's emulation reports touches at a stale position). The renderer is the window's. The
// page also tells the screen's safe area, and the browser's vibration and full screen are the
// engine's device.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <span>
#include <vector>

#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/frontend/Window.h"
#include "platform/gl/Renderer.h"
#include "platform/ui/UiSystem.h"
#include "platform/web/WebPointer.h"

namespace swish {
namespace {

constexpr const char* kCanvas = "#canvas";
constexpr const char* kSceneCanvas = "#scene";

std::vector<WebPointer::Touch> touchesOf(const EmscriptenTouchEvent& e) {
    std::vector<WebPointer::Touch> out;
    for (int i = 0; i < e.numTouches; ++i) {
        const EmscriptenTouchPoint& t = e.touches[i];
        out.push_back({t.identifier, t.isChanged != 0, double(t.targetX), double(t.targetY)});
    }
    return out;
}

// Vibration and full screen as the page offers them (pre.js).
class WebDevice final : public Device {
public:
    WebDevice() : vibrates_(EM_ASM_INT({ return Module['swishCanVibrate'] && Module['swishCanVibrate']() ? 1 : 0; }) != 0) {}
    bool canVibrate() const override { return vibrates_; }
    void vibrate(std::span<const int32_t> pattern) override {
        if (!vibrates_ || pattern.empty()) return;
        EM_ASM({ Module['swishVibrate'](Array.from(HEAP32.subarray($0 >> 2, ($0 >> 2) + $1))); }, pattern.data(),
               int(pattern.size()));
    }
    void enterFullscreen() override {
        EM_ASM({ if (Module['swishEnterFullscreen']) Module['swishEnterFullscreen'](); });
    }

private:
    bool vibrates_;
};

class WebWindow final : public Window {
public:
    ~WebWindow() override {
        // GL objects go while their context lives.
        if (sceneContext_) emscripten_webgl_make_context_current(sceneContext_);
        sceneRenderer_.reset();
        if (context_) emscripten_webgl_make_context_current(context_);
        renderer_.reset();
        if (context_) emscripten_webgl_destroy_context(context_);
        if (sceneContext_) emscripten_webgl_destroy_context(sceneContext_);
    }

    bool init(std::string& error, float renderScale) {
        EmscriptenWebGLContextAttributes attrs;
        emscripten_webgl_init_context_attributes(&attrs);
        attrs.majorVersion = 2;
        attrs.minorVersion = 0;
        // Multisampling is the renderer's: it resolves its frame into the scene's buffer, which
        // WebGL allows only into a single-sampled buffer of the same (RGBA) format. The flat
        // layers need the alpha to let the scene show through.
        attrs.alpha = EM_TRUE;
        attrs.depth = EM_FALSE;  // the renderer's frame has its own; the page's would be cleared for nothing
        attrs.antialias = EM_FALSE;
        // Premultiplied: an unpremultiplied canvas costs the compositor a conversion of every
        // pixel each frame (on a CPU renderer at pixel ratio 2.6, more than the whole game).
        // The scene keeps its alpha at 1; the flat layers leave premultiplied colour.
        attrs.premultipliedAlpha = EM_TRUE;
        attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
        sceneContext_ = emscripten_webgl_create_context(kSceneCanvas, &attrs);
        context_ = emscripten_webgl_create_context(kCanvas, &attrs);
        if (context_ <= 0 || sceneContext_ <= 0) {
            error = "no WebGL 2 context on the page's canvas";
            context_ = sceneContext_ = 0;
            return false;
        }
        resolution_ = ResolutionController(renderScale);
        resize();
        // Made once: the scene takes the generated textures, the flat layers the fonts.
        Renderer::Prepared prepared = Renderer::prepare();
        std::string warning;
        emscripten_webgl_make_context_current(sceneContext_);
        sceneRenderer_ = std::make_unique<Renderer>();
        if (!sceneRenderer_->init(error, warning, false, &prepared, Renderer::kSceneLayer)) return false;
        emscripten_webgl_make_context_current(context_);
        renderer_ = std::make_unique<Renderer>();
        if (!renderer_->init(error, warning, false, &prepared, Renderer::kFlatLayer)) return false;
        if (!warning.empty()) std::fprintf(stderr, "swish: %s\n", warning.c_str());
        listen();
        listenForContext();
        return true;
    }

    bool shouldClose() const override { return false; }  // the page closes, not the game

    double pollEvents(Engine& engine) override {
        if (!deviceGiven_) {
            engine.setDevice(std::make_unique<WebDevice>());
            deviceGiven_ = true;
        }
        resize();
        engine.ui().setSafeInsets(safeInsets());
        pointer_.deliver(engine.input());
        for (Key k : keys_) engine.input().queueKey(k);
        keys_.clear();
        for (bool hidden : visibility_) engine.sendApplicationPause(hidden);
        visibility_.clear();
        engine.setScreenSize(framebufferSize());
        const double now = emscripten_get_now() / 1000.0;
        const double dt = lastPoll_ < 0 ? 0 : now - lastPoll_;
        lastPoll_ = now;
        return dt;
    }

    void draw(Engine& engine) override {
        if (width_ <= 0 || height_ <= 0 || anyLost()) return;
        const RenderBudget budget = resolution_.budget();
        const int sw = budget.scale >= 1 ? width_ : std::max(1, int(std::lround(float(width_) * budget.scale)));
        const int sh = budget.scale >= 1 ? height_ : std::max(1, int(std::lround(float(height_) * budget.scale)));
        if (sw != sceneW_ || sh != sceneH_) {
            emscripten_set_canvas_element_size(kSceneCanvas, sw, sh);
            sceneW_ = sw;
            sceneH_ = sh;
        }
        emscripten_webgl_make_context_current(sceneContext_);
        sceneRenderer_->drawSceneLayer(engine, sw, sh, budget.samples);
        emscripten_webgl_make_context_current(context_);
        renderer_->drawFlatLayer(engine, width_, height_, engine.ui().fadeCover());
        drawn_ = {float(sw) / float(width_), sceneRenderer_->drawnBudget().samples};
    }

    // The browser shows the frame when the callback returns; its pace is the display's.
    void present() override {
        const double now = emscripten_get_now() / 1000.0;
        if (lastPresent_ >= 0 && !anyLost()) resolution_.frame(now - lastPresent_);
        lastPresent_ = now;
        // For the page's benchmarks: what the scene was last drawn at.
        if (const float s = sceneScale(); s != shownScale_) {
            shownScale_ = s;
            EM_ASM({ Module['swishSceneScale'] = $0; }, s);
        }
    }

    float sceneScale() const override { return drawn_.scale; }

    bool recreateGraphics(std::string& error) override {
        emscripten_webgl_make_context_current(sceneContext_);
        sceneRenderer_->releaseResources();
        const bool scene = sceneRenderer_->createResources(error);
        emscripten_webgl_make_context_current(context_);
        renderer_->releaseResources();
        return scene && renderer_->createResources(error);
    }

    bool saveScreenshot(const std::string&, std::string& error) override {
        error = "a browser's WebGL gives no read-back of the frame; take the page's screenshot instead";
        return false;
    }

    Vec2 framebufferSize() const override { return {float(width_), float(height_)}; }

private:
    // Follows the canvas's CSS size times the device pixel ratio.
    void resize() {
        double cssW = 0, cssH = 0;
        emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
        const double ratio = emscripten_get_device_pixel_ratio();
        const int w = int(std::lround(cssW * ratio)), h = int(std::lround(cssH * ratio));
        if (w != width_ || h != height_) {
            emscripten_set_canvas_element_size(kCanvas, w, h);
            width_ = w;
            height_ = h;
        }
        pointer_.setCanvas(cssH, ratio);
        resolution_.setLowestScale(float(0.5 / ratio));
    }

    // The page's safe-area insets, CSS to device pixels.
    static SafeInsets safeInsets() {
        float in[4] = {0, 0, 0, 0};  // top, right, bottom, left
        EM_ASM({ if (Module['swishSafeInsetsInto']) Module['swishSafeInsetsInto']($0); }, in);
        const float ratio = float(emscripten_get_device_pixel_ratio());
        return {in[3] * ratio, in[1] * ratio, in[2] * ratio, in[0] * ratio};
    }

    void listen() {
        auto touch = [](int type, const EmscriptenTouchEvent* e, void* self) -> EM_BOOL {
            WebPointer& p = static_cast<WebWindow*>(self)->pointer_;
            const auto touches = touchesOf(*e);
            if (type == EMSCRIPTEN_EVENT_TOUCHSTART) p.touchStart(touches);
            else if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) p.touchMove(touches);
            else p.touchEnd(touches);
            return EM_TRUE;  // no scrolling, zooming or emulated mouse events
        };
        emscripten_set_touchstart_callback(kCanvas, this, EM_FALSE, touch);
        emscripten_set_touchmove_callback(kCanvas, this, EM_FALSE, touch);
        emscripten_set_touchend_callback(kCanvas, this, EM_FALSE, touch);
        emscripten_set_touchcancel_callback(kCanvas, this, EM_FALSE, touch);

        // Presses on the canvas; moves and releases anywhere, so a drag may leave it.
        emscripten_set_mousedown_callback(kCanvas, this, EM_FALSE,
                                          [](int, const EmscriptenMouseEvent* e, void* self) -> EM_BOOL {
                                              static_cast<WebWindow*>(self)->pointer_.mouseDown(
                                                  e->button, double(e->targetX), double(e->targetY));
                                              return EM_TRUE;
                                          });
        emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE,
                                          [](int, const EmscriptenMouseEvent* e, void* self) -> EM_BOOL {
                                              auto* me = static_cast<WebWindow*>(self);
                                              me->pointer_.mouseMove(me->canvasX(*e), me->canvasY(*e));
                                              return EM_FALSE;
                                          });
        emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE,
                                        [](int, const EmscriptenMouseEvent* e, void* self) -> EM_BOOL {
                                            auto* me = static_cast<WebWindow*>(self);
                                            me->pointer_.mouseUp(e->button, me->canvasX(*e), me->canvasY(*e));
                                            return EM_FALSE;
                                        });

        emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE,
                                        [](int, const EmscriptenKeyboardEvent* e, void* self) -> EM_BOOL {
                                            if (e->repeat) return EM_FALSE;
                                            auto* me = static_cast<WebWindow*>(self);
                                            if (std::strcmp(e->key, "Escape") == 0) me->keys_.push_back(Key::Escape);
                                            else if (std::strcmp(e->key, "Home") == 0) me->keys_.push_back(Key::Home);
                                            else return EM_FALSE;
                                            return EM_TRUE;
                                        });

        emscripten_set_visibilitychange_callback(
            this, EM_FALSE, [](int, const EmscriptenVisibilityChangeEvent* e, void* self) -> EM_BOOL {
                static_cast<WebWindow*>(self)->visibility_.push_back(e->hidden != 0);
                // A hidden page gets no more animation frames: run one now, so that the game
                // hears of the pause before it is frozen, not when it comes back.
                if (e->hidden) EM_ASM({ if (Module['_swish_frame_now']) Module['_swish_frame_now'](); });
                return EM_FALSE;
            });
    }

    // A lost context (the browser reclaiming the GPU, a driver reset) pauses the game as a
    // hidden page does and stops the drawing; restored, that canvas's GL objects are made again
    // and the game goes on where it was. Either canvas may lose its context on its own: the
    // other keeps what it has, and the game comes back once every lost one is restored.
    void listenForContext() {
        hooks_[kFlat] = {this, kFlat};
        hooks_[kScene] = {this, kScene};
        for (const ContextHook& hook : hooks_) {
            const char* canvas = hook.layer == kScene ? kSceneCanvas : kCanvas;
            void* data = const_cast<ContextHook*>(&hook);
            emscripten_set_webglcontextlost_callback(canvas, data, EM_FALSE, [](int, const void*, void* d) -> EM_BOOL {
                const auto* h = static_cast<const ContextHook*>(d);
                h->window->contextLost(h->layer);
                return EM_TRUE;  // prevented: the browser may restore it
            });
            emscripten_set_webglcontextrestored_callback(canvas, data, EM_FALSE,
                                                         [](int, const void*, void* d) -> EM_BOOL {
                                                             const auto* h = static_cast<const ContextHook*>(d);
                                                             h->window->contextRestored(h->layer);
                                                             return EM_TRUE;
                                                         });
        }
    }

    enum Layer { kFlat = 0, kScene = 1 };
    struct ContextHook {
        WebWindow* window = nullptr;
        Layer layer = kFlat;
    };

    bool anyLost() const { return lost_[kFlat] || lost_[kScene]; }

    void contextLost(Layer layer) {
        if (lost_[layer]) return;
        const bool wasDrawing = !anyLost();
        lost_[layer] = true;
        // The context's objects are gone with it: the renderer forgets their names.
        emscripten_webgl_make_context_current(layer == kScene ? sceneContext_ : context_);
        (layer == kScene ? sceneRenderer_ : renderer_)->releaseResources();
        if (wasDrawing) visibility_.push_back(true);
    }

    void contextRestored(Layer layer) {
        if (!lost_[layer]) return;
        emscripten_webgl_make_context_current(layer == kScene ? sceneContext_ : context_);
        std::string error;
        if (!(layer == kScene ? sceneRenderer_ : renderer_)->createResources(error)) {
            std::fprintf(stderr, "swish: the restored WebGL context is unusable: %s\n", error.c_str());
            return;  // stays lost: the game stays paused
        }
        lost_[layer] = false;
        if (anyLost()) return;
        lastPresent_ = -1;
        visibility_.push_back(false);
    }

    // Window-wide mouse events carry page coordinates; the canvas fills the page from its corner.
    double canvasX(const EmscriptenMouseEvent& e) const { return double(e.clientX) - canvasLeft(); }
    double canvasY(const EmscriptenMouseEvent& e) const { return double(e.clientY) - canvasTop(); }
    static double canvasLeft() { return EM_ASM_DOUBLE({ return Module.canvas.getBoundingClientRect().left; }); }
    static double canvasTop() { return EM_ASM_DOUBLE({ return Module.canvas.getBoundingClientRect().top; }); }

    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context_ = 0, sceneContext_ = 0;  // the flat layers', the scene's
    std::unique_ptr<Renderer> renderer_, sceneRenderer_;
    ResolutionController resolution_;
    RenderBudget drawn_{1, 4};
    int sceneW_ = 0, sceneH_ = 0;
    WebPointer pointer_;
    std::vector<Key> keys_;
    std::vector<bool> visibility_;
    int width_ = 0, height_ = 0;
    double lastPoll_ = -1, lastPresent_ = -1;
    bool deviceGiven_ = false;
    bool lost_[2] = {false, false};  // by Layer: lost and not yet restored
    ContextHook hooks_[2];           // what each canvas's context callbacks are handed
    float shownScale_ = 0;
};

}  // namespace

std::unique_ptr<Window> Window::open(const WindowConfig& cfg, std::string& error) {
    auto w = std::make_unique<WebWindow>();
    if (!w->init(error, cfg.renderScale)) return nullptr;
    return w;
}

}  // namespace swish
