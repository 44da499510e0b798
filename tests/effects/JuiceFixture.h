/*
 * Gives the effect tests an engine, the Juice under test and a target to drive. SetUp creates them
 * and steps one frame, so a test body starts with components that have been through a step. Tests
 * start effects on the widgets w() returns, pass note() callbacks and compare calls with the order
 * they expect.
 */
#pragma once
// A scene with a Juice and one target object carrying every widget an effect can drive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects/Juice.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/Material.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/Scene.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"
#include "support/TestEngine.h"

namespace swish::test {

struct JuiceTest : ::testing::Test {
    TestEngine te;
    Juice* juice = nullptr;
    SceneObject* target = nullptr;
    // Built from te->objects(), so it has to be declared after te.
    Material material{te->objects(), "mat"};
    std::vector<std::string> calls;  // what the callbacks below recorded, in order

    void SetUp() override {
        juice = &te->scene().create("Juice").addComponent<Juice>();
        target = &make("Target");
        te.step();
    }
    SceneObject& make(const std::string& name) {
        SceneObject& o = te->scene().create(name);
        o.addComponent<RectTransform>();
        o.addComponent<Image>();
        o.addComponent<CanvasGroup>();
        o.addComponent<Slider>();
        o.addComponent<LayoutElement>();
        o.addComponent<SpriteRenderer>();
        o.addComponent<AudioSource>();
        o.addComponent<Text>();
        return o;
    }
    Juice::Callback note(std::string what) {
        return [this, what] { calls.push_back(what); };
    }
    void destroy(SceneObject& o) { te->scene().destroyImmediate(o); }
    template <class T>
    T& w(SceneObject* o = nullptr) {
        // Dereferenced without a check, so T must be a component that make() adds or the test has
        // added itself.
        return *(o ? o : target)->getComponent<T>();
    }
};

}  // namespace swish::test
