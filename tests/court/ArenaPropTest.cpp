// The bobbing prop of the match scene belongs in the arena: built of several parts, every one
// in the game's palette (the dark navy surround, the hot orange, the cool cyan, gold, the
// ball's orange), and it still bobs about its anchor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "court/Float.h"
#include "game/Sounds.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Scene.h"
#include "platform/sceneio/SceneManager.h"
#include "platform/ui/Widgets.h"
#include "support/TestEngine.h"

namespace swish {
namespace {

bool inPalette(Color c) {
    // Dark, unsaturated surfaces (frames, screens, cables) are the arena's own.
    const float hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
    if (hi < 0.35f && hi - lo < 0.2f) return true;
    const Color accents[] = {{1.0f, 0.56f, 0.13f}, {0.25f, 0.82f, 1.0f}, {1.0f, 0.80f, 0.26f}, {0.93f, 0.45f, 0.12f}};
    for (Color a : accents)
        if (std::fabs(c.r - a.r) < 0.08f && std::fabs(c.g - a.g) < 0.08f && std::fabs(c.b - a.b) < 0.08f) return true;
    return false;
}

TEST(ArenaProp, TheBobbingPropIsBuiltInThePaletteAndStillBobs) {
    test::TestEngine te;
    addGameSounds(te->audio());
    te->scenes().setAssetsDir(SWISH_SOURCE_ASSETS);
    ASSERT_TRUE(te->scenes().loadNow("game")) << te->scenes().error();
    te.step();
    SceneObject* prop = nullptr;
    for (const auto& o : te->scene().objects())
        if (o->getComponent<Float>()) prop = o.get();
    ASSERT_NE(prop, nullptr) << "no bobbing prop";
    std::vector<SceneObject*> tree;
    prop->collectTree(tree, false);
    int parts = 0;
    for (SceneObject* p : tree)
        if (auto* mr = p->getComponent<MeshRenderer>()) {
            ++parts;
            const Color c = mr->drawColor();
            EXPECT_TRUE(inPalette(c)) << p->name() << " is off the palette: " << c.r << ", " << c.g << ", " << c.b;
        }
    EXPECT_GE(parts, 5) << "a shape of its own, not one primitive";

    const Float* bob = prop->getComponent<Float>();
    float low = 1e9f, high = -1e9f;
    for (int i = 0; i < 240; ++i) {
        te.step();
        low = std::min(low, prop->position().y);
        high = std::max(high, prop->position().y);
    }
    EXPECT_NEAR(high - low, bob->Height, 0.05f);
    EXPECT_NEAR((high + low) / 2, bob->oriobject->position().y, 0.05f);
}

}  // namespace
}  // namespace swish
