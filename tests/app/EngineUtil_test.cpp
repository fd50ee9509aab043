// The utilities that read the scene and the screen.
#include "app/ExtensionClass.h"
#include "app/VexaUtil.h"
#include "engine/EngineFixture.h"
#include "engine/system/Device.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace {

using game::ExtensionClass;
using game::VexaUtil;

// The base fixture provides `backend`, whose screen size the tests below change.
class EngineUtilTest : public EngineTest {};

TEST_F(EngineUtilTest, FindAllChildSearchesDepthFirstInChildOrder) {
    // The tree is Root with children A and a second "Target"; A holds the first "Target", which
    // holds "Deep".
    auto* root = engine::GameObject::Create("Root");
    auto* a = engine::GameObject::Create("A", &root->transform());
    auto* a1 = engine::GameObject::Create("Target", &a->transform());
    auto* b = engine::GameObject::Create("Target", &root->transform());
    engine::GameObject::Create("Deep", &a1->transform());

    // The starting node itself is a candidate, not just its descendants.
    EXPECT_EQ(ExtensionClass::FindAllChild(&root->transform(), "Root"), &root->transform());
    // The first match in depth-first order is under A, before B at the top level.
    EXPECT_EQ(ExtensionClass::FindAllChild(&root->transform(), "Target"), &a1->transform());
    EXPECT_EQ(ExtensionClass::FindAllChild(&b->transform(), "Target"), &b->transform());
    EXPECT_NE(ExtensionClass::FindAllChild(&root->transform(), "Deep"), nullptr);
    EXPECT_EQ(ExtensionClass::FindAllChild(&root->transform(), "Missing"), nullptr);
    // A null start is allowed and finds nothing.
    EXPECT_EQ(ExtensionClass::FindAllChild(nullptr, "Root"), nullptr);
}

TEST_F(EngineUtilTest, DesignHeightKeepsTheScreenAspectAt720Wide) {
    // The height is 720 divided by width over height, so 1280 here means the fixture's screen
    // starts at 9:16.
    EXPECT_FLOAT_EQ(VexaUtil::GetDesignAdaptHeight(), 1280.0f);
    backend->SetScreenSize(1080, 2340);
    // 1080 / 2340 is about 0.4615, which gives a height of about 1560.
    EXPECT_FLOAT_EQ(VexaUtil::GetDesignAdaptHeight(), 720.0f / (1080.0f / 2340.0f));
    backend->SetScreenSize(1280, 720);
    // Landscape uses the same formula: 1280 / 720 is about 1.778, and 720 / 1.778 is 405.
    EXPECT_FLOAT_EQ(VexaUtil::GetDesignAdaptHeight(), 405.0f);
}

TEST_F(EngineUtilTest, DeviceInfoComesFromTheEngine) {
    game::DeviceInfo info = VexaUtil::GetDeviceInfo();
    // These two fields stay empty, while the ones checked below mirror the engine's device values.
    EXPECT_TRUE(info.vendoridentfier.empty());
    EXPECT_TRUE(info.system_version.empty());
    EXPECT_EQ(info.device_type, engine::Device::deviceType());
    EXPECT_EQ(info.device_uniqueidentifier, engine::Device::uniqueIdentifier());
    EXPECT_FALSE(info.device_uniqueidentifier.empty());
    EXPECT_EQ(info.operating_system, engine::Device::operatingSystem());
}

}  // namespace
