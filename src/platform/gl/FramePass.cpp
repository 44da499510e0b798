/*
 * Manages the off-screen framebuffer the scene is drawn into and moves its pixels on. ensureFrame
 * settles the scene's size and samples and rebuilds the storage when these change, calling
 * ensureScaledTarget if the scene's size differs from the window's and ensureKeptFrame if frames
 * are kept. resolveFrame then follows the path recorded in colorIsTexture_, scaledIsFrame_ and
 * samples_: a blit or a shader pass, with a stretch when the sizes differ. readFrame reads the
 * kept copy, not the scene's own framebuffer.
 */
#include "platform/gl/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gl/GlFunctions.h"
#include "platform/gl/TextureUpload.h"
#include "platform/gl/GlProgram.h"

// The frame the scene is drawn into, its resolve onto the window and its read-back.
namespace swish {

// The frame the scene is drawn into: colour and depth at the budget's size and samples,
// resolved onto the window (or, smaller than it, into the scaled target) at the end.
bool Renderer::ensureFrame(int width, int height, RenderBudget budget) {
    const bool full = budget.scale >= 1;
    // A side never drops below one pixel. A window of 1280 by 720 at scale 0.75 gives a scene of
    // 960 by 540.
    const int sw = full ? width : std::max(1, int(std::lround(float(width) * budget.scale)));
    const int sh = full ? height : std::max(1, int(std::lround(float(height) * budget.scale)));
    // 0 stands for no multisampling, also when the budget says 1. Asking for 8 samples where
    // maxSamples_ is 4 gives 4.
    const int want = std::min(budget.samples, maxSamples_) > 1 ? std::min(budget.samples, maxSamples_) : 0;
    // Compares the count that was asked for, not samples_, so a frame that had to fall back to 0
    // samples is not rebuilt on every call.
    if (frameFbo_ && width == frameW_ && height == frameH_ && sw == sceneW_ && sh == sceneH_ && want == frameSamples_)
        return true;
    const bool scaled = sw != width || sh != height;
    if (scaled && !ensureScaledTarget(sw, sh)) return false;
    if (!frameFbo_) {
        gl::GenFramebuffers(1, &frameFbo_);
        gl::GenRenderbuffers(1, &frameColor_);
        gl::GenRenderbuffers(1, &frameDepth_);
    }
    // Tries the wanted count first, then a single-sampled frame if the first framebuffer is
    // incomplete.
    for (int samples : {want, 0}) {
        gl::BindFramebuffer(GL_FRAMEBUFFER, frameFbo_);
        colorIsTexture_ = false;
        // A scaled scene without multisampling is drawn straight into the texture that upscale()
        // stretches, so resolveFrame skips the resolve.
        scaledIsFrame_ = samples == 0 && scaled;
        if (scaledIsFrame_) {
            gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, scaledTex_, 0);
        } else {
#ifndef __EMSCRIPTEN__
            // The two-sample program is linked when first needed. If the count has no program, the
            // colour goes into a renderbuffer below and is resolved by a blit.
            if (samples == 2 && resolveProgram_ && !resolveTwoProgram_) resolveTwoProgram_ = linkResolve(2);
            if (samples > 1 && (samples == 2 ? resolveTwoProgram_ : resolveProgram_)) {
                // The texture stays bound on its own unit, because resolveSamples binds none
                // before it draws.
                gl::ActiveTexture(GL_TEXTURE0 + kFrameUnit);
                gl::BindTexture(GL_TEXTURE_2D_MULTISAMPLE, frameColorTex_);
                // GL_TRUE asks for fixed sample locations, which a framebuffer mixing this texture
                // with a depth renderbuffer needs to be complete.
                gl::TexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, samples, GL_RGBA8, sw, sh, GL_TRUE);
                gl::ActiveTexture(GL_TEXTURE0);
                gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D_MULTISAMPLE, frameColorTex_,
                                         0);
                colorIsTexture_ = true;
            }
#endif
            if (!colorIsTexture_) {
                gl::BindRenderbuffer(GL_RENDERBUFFER, frameColor_);
                gl::RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, sw, sh);
                gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, frameColor_);
            }
        }
        // Depth has to use the colour's sample count, or the framebuffer is incomplete.
        gl::BindRenderbuffer(GL_RENDERBUFFER, frameDepth_);
        gl::RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, sw, sh);
        gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, frameDepth_);
        if (gl::CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
            samples_ = samples;
            frameSamples_ = want;
            frameW_ = width;
            frameH_ = height;
            sceneW_ = sw;
            sceneH_ = sh;
            // The new storage holds no picture yet, so readFrame returns false until haveFrame_ is
            // set again.
            haveFrame_ = false;
            gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
            return !keepFrames_ || (keptW_ == width && keptH_ == height) || ensureKeptFrame(width, height);
        }
    }
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    // want is never negative, so -1 matches no request and the next call builds the frame again.
    frameSamples_ = -1;
    return false;
}

// The single-sampled target a smaller scene is resolved into, and what stretches it.
bool Renderer::ensureScaledTarget(int width, int height) {
    if (!upscaleProgram_) {
        std::string error;
        upscaleProgram_ = gl::linkProgram(shaders::kFullScreenVertex, shaders::kUpscaleFragment, error);
        if (!upscaleProgram_) return false;
        gl::UseProgram(upscaleProgram_);
        // The sampler's unit is set once, since a program keeps its uniform values between uses.
        gl::Uniform1i(gl::GetUniformLocation(upscaleProgram_, "uScene"), kScaledUnit);
        uUpscaleSize_ = gl::GetUniformLocation(upscaleProgram_, "uSize");
        gl::UseProgram(0);
    }
    if (!resolveVao_) gl::GenVertexArrays(1, &resolveVao_);
    if (!scaledFbo_) {
        gl::GenFramebuffers(1, &scaledFbo_);
        gl::GenTextures(1, &scaledTex_);
    }
    if (width == scaledW_ && height == scaledH_) return true;
    const bool ok = gl::colourTarget(scaledFbo_, scaledTex_, kScaledUnit, width, height, true);
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) return false;
    scaledW_ = width;
    scaledH_ = height;
    return true;
}

// A single-sampled copy of the finished frame, UI included, for screenshots.
bool Renderer::ensureKeptFrame(int width, int height) {
    if (!resolveFbo_) {
        gl::GenFramebuffers(1, &resolveFbo_);
        gl::GenRenderbuffers(1, &resolveColor_);
    }
    gl::BindRenderbuffer(GL_RENDERBUFFER, resolveColor_);
    gl::RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    gl::BindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
    gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColor_);
    const bool ok = gl::CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    if (ok) keptW_ = width, keptH_ = height;
    return ok;
}

// The scene onto `target`, the window's size: resolved there, or resolved into the scaled
// target and stretched.
void Renderer::resolveFrame(unsigned target, int width, int height) {
    if (sceneW_ == width && sceneH_ == height) return resolveSamples(target, width, height);
    if (!scaledIsFrame_) resolveSamples(scaledFbo_, sceneW_, sceneH_);
    upscale(target, width, height);
}

void Renderer::upscale(unsigned target, int width, int height) {
    gl::BindFramebuffer(GL_FRAMEBUFFER, target);
    gl::Viewport(0, 0, width, height);
    // With blending off, the stretched pixels replace what the target holds instead of mixing by
    // alpha.
    gl::Disable(GL_BLEND);
    gl::UseProgram(upscaleProgram_);
    gl::Uniform2f(uUpscaleSize_, 1.0f / float(width), 1.0f / float(height));
    // Core OpenGL refuses to draw without a vertex array bound, even when the shader reads no
    // attributes.
    gl::BindVertexArray(resolveVao_);
    gl::DrawArrays(GL_TRIANGLES, 0, 3);
    gl::BindVertexArray(0);
    gl::Enable(GL_BLEND);
}

void Renderer::resolveSamples(unsigned target, int width, int height) {
    if (!colorIsTexture_) {
        gl::BindFramebuffer(GL_READ_FRAMEBUFFER, frameFbo_);
        gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
        // Source and destination are the same size because a blit from a multisampled framebuffer
        // may not scale; a smaller scene is stretched afterwards by upscale().
        gl::BlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        gl::BindFramebuffer(GL_FRAMEBUFFER, target);
        return;
    }
    gl::BindFramebuffer(GL_FRAMEBUFFER, target);
    gl::Disable(GL_BLEND);
    // Chosen by samples_, the count the frame really got, which can be lower than the one asked
    // for.
    gl::UseProgram(samples_ == 2 ? resolveTwoProgram_ : resolveProgram_);
    gl::BindVertexArray(resolveVao_);
    gl::DrawArrays(GL_TRIANGLES, 0, 3);
    gl::BindVertexArray(0);
    gl::Enable(GL_BLEND);
}

bool Renderer::readFrame(std::vector<uint8_t>& rgb, int& width, int& height) {
    if (!haveFrame_ || !keepFrames_) return false;
    width = frameW_;
    height = frameH_;
    gl::BindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
    gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl::ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    // GL rows run bottom-up, images top-down; the alpha channel is dropped.
    rgb.resize(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; ++y) {
        // Image row y comes from GL row height - 1 - y: with a height of 720, row 0 is read from
        // row 719.
        const uint8_t* s = rgba.data() + size_t(height - 1 - y) * size_t(width) * 4;
        uint8_t* d = rgb.data() + size_t(y) * size_t(width) * 3;
        for (int x = 0; x < width; ++x, s += 4, d += 3) std::memcpy(d, s, 3);
    }
    return true;
}

}  // namespace swish
