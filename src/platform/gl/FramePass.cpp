#include "platform/gl/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gl/GlFunctions.h"

// The frame the scene is drawn into, its resolve onto the window and its read-back.
namespace swish {

// The frame we draw into: multisampled colour and depth, resolved onto the window at the end.
bool Renderer::ensureFrame(int width, int height) {
    if (frameFbo_ && width == frameW_ && height == frameH_) return true;
    if (!frameFbo_) {
        gl::GenFramebuffers(1, &frameFbo_);
        gl::GenRenderbuffers(1, &frameColor_);
        gl::GenRenderbuffers(1, &frameDepth_);
    }
    for (int samples : {samples_, 0}) {
        gl::BindFramebuffer(GL_FRAMEBUFFER, frameFbo_);
        colorIsTexture_ = false;
#ifndef __EMSCRIPTEN__
        if (samples > 1 && resolveProgram_) {
            gl::ActiveTexture(GL_TEXTURE0 + kFrameUnit);
            gl::BindTexture(GL_TEXTURE_2D_MULTISAMPLE, frameColorTex_);
            gl::TexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, samples, GL_RGBA8, width, height, GL_TRUE);
            gl::ActiveTexture(GL_TEXTURE0);
            gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D_MULTISAMPLE, frameColorTex_, 0);
            colorIsTexture_ = true;
        }
#endif
        if (!colorIsTexture_) {
            gl::BindRenderbuffer(GL_RENDERBUFFER, frameColor_);
            gl::RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
            gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, frameColor_);
        }
        gl::BindRenderbuffer(GL_RENDERBUFFER, frameDepth_);
        gl::RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
        gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, frameDepth_);
        if (gl::CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
            samples_ = samples;
            frameW_ = width;
            frameH_ = height;
            haveFrame_ = false;
            return !keepFrames_ || ensureKeptFrame(width, height);
        }
    }
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    return false;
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
    return ok;
}

void Renderer::resolveFrame(unsigned target, int width, int height) {
    if (!colorIsTexture_) {
        gl::BindFramebuffer(GL_READ_FRAMEBUFFER, frameFbo_);
        gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
        gl::BlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        gl::BindFramebuffer(GL_FRAMEBUFFER, target);
        return;
    }
    gl::BindFramebuffer(GL_FRAMEBUFFER, target);
    gl::Disable(GL_BLEND);
    gl::UseProgram(resolveProgram_);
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
        const uint8_t* s = rgba.data() + size_t(height - 1 - y) * size_t(width) * 4;
        uint8_t* d = rgb.data() + size_t(y) * size_t(width) * 3;
        for (int x = 0; x < width; ++x, s += 4, d += 3) std::memcpy(d, s, 3);
    }
    return true;
}

}  // namespace swish
