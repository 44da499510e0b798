/*
 * Gives the drawable components their reflected fields and registry names, and implements material
 * property lookup and particle burst timing. A burst has no per-frame update here: play() stamps
 * the scaled clock, and age() and isPlaying() work from that stamp whenever they are asked.
 */
#include "platform/render/RenderComponents.h"

#include "platform/engine/Engine.h"
#include "platform/reflect/Registry.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SpriteRenderer.h"

namespace swish {

void SpriteRenderer::reflect(TypeBuilder<SpriteRenderer>& b) { b.field("color", &SpriteRenderer::color); }

float Material::getFloat(const std::string& prop) const {
    // Looks up without inserting, so a missing property stays missing; hasFloat() tells it from a
    // stored 0.
    auto it = floats_.find(prop);
    return it == floats_.end() ? 0.0f : it->second;
}

void Material::setColor(const std::string& prop, Color c) {
    // The main colour must go to the field, not the map: MeshRenderer::drawColor() reads the field
    // directly, and getColor() never looks in the map for this name.
    if (prop == kMainColor) color = c;
    else colors_[prop] = c;
}

Color Material::getColor(const std::string& prop) const {
    if (prop == kMainColor) return color;
    auto it = colors_.find(prop);
    return it == colors_.end() ? Color::white() : it->second;
}

bool Material::hasColor(const std::string& prop) const { return prop == kMainColor || colors_.count(prop) > 0; }

void MeshRenderer::reflect(TypeBuilder<MeshRenderer>& b) {
    b.field("shape", &MeshRenderer::shape);
    b.field("material", &MeshRenderer::material);
    b.field("color", &MeshRenderer::color);
    b.field("look", &MeshRenderer::look);
}

// --- ParticleSystem ----------------------------------------------------------------------

void ParticleSystem::reflect(TypeBuilder<ParticleSystem>& b) {
    b.field("color", &ParticleSystem::color);
    b.field("count", &ParticleSystem::count).range(0, kMaxParticles);
    b.field("duration", &ParticleSystem::duration);
    b.field("speed", &ParticleSystem::speed);
}

void ParticleSystem::play() {
    startedAt_ = engine().time().timeAsDouble();
    Trace& tr = engine().trace();
    if (tr.enabled()) tr.emit("particles", {{"obj", object().name()}});
}

float ParticleSystem::age() const {
    if (startedAt_ < 0) return -1;
    return static_cast<float>(engine().time().timeAsDouble() - startedAt_);
}

bool ParticleSystem::isPlaying() const {
    // Without this test the -1 that age() gives before the first play would pass as less than the
    // duration. With duration 1 and a play at 5 s, the result is true at 5.5 s and false from 6 s
    // on.
    if (startedAt_ < 0) return false;
    return age() < duration;
}

void registerRenderComponents(ComponentRegistry& r) {
    r.add<SpriteRenderer>("SpriteRenderer");
    r.add<MeshRenderer>("MeshRenderer");
    r.add<ParticleSystem>("ParticleSystem");
}

}  // namespace swish
