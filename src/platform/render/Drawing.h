#pragma once
// What the game tells the renderer beyond the scene's components: how each authored look is
// shaded, the plain geometry it simulates itself (strands, glows) and how bright the arena's
// lights are. The renderer draws what it finds here and decides none of it. No GL.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/math/Vec.h"

namespace swish {

class Engine;

// A MeshRenderer's look as the renderer sees it.
struct Look {
    int shading = 0;            // the mesh shader's variant (0: plain); below 0: no mesh drawn
    bool castsShadow = true;    // into the key light's shadow map
    float drawLater = 0;        // added to its sort distance: big surfaces after what they hide
    bool isFloor = false;       // sphere shadows are laid on the top of the first one
    bool anchorsCourt = false;  // the court's lines are laid out from its position
};

// Where the frame is seen from: what billboards and strands are turned towards.
struct DrawView {
    Vec3 eye, right, up;
};

// A thin straight strand, drawn as a ribbon turned towards the viewer, over the lit meshes.
struct Strand {
    Vec3 a, b;
    float width;
    Color color;
};

// A soft additive sprite spanning centre +- right +- up.
struct Glow {
    Vec3 centre, right, up;
    Color color;
};

struct DrawnExtras {
    std::vector<Strand> strands;
    std::vector<Glow> glows;  // drawn after the particle bursts
};

// Fills a frame's extras from the scene. `view` is null when the scene has no camera (nothing
// is drawn, but what tracks motion keeps tracking).
class DrawSource {
public:
    virtual ~DrawSource() = default;
    virtual void produce(Engine& engine, const DrawView* view, DrawnExtras& out) = 0;
};

class Drawing {
public:
    void addLook(const std::string& name, Look look) { looks_[name] = look; }
    // An unknown or empty name is plain.
    const Look& look(const std::string& name) const {
        const auto it = looks_.find(name);
        return it == looks_.end() ? plain_ : it->second;
    }
    void addSource(std::unique_ptr<DrawSource> source) { sources_.push_back(std::move(source)); }

    // Once a drawn frame, before anything is drawn: every source in the order added.
    void produce(Engine& engine, const DrawView* view, DrawnExtras& out) {
        out.strands.clear();
        out.glows.clear();
        for (auto& s : sources_) s->produce(engine, view, out);
    }

    float lightLevel = 1;  // the arena's lights: 1 full, less dims the lit scene

private:
    std::unordered_map<std::string, Look> looks_;
    Look plain_{};
    std::vector<std::unique_ptr<DrawSource>> sources_;
};

}  // namespace swish
