// World upgrade buttons take their kind from their tag when they start.
#include "idle/upgrade_button.h"

#include "engine/core/log.h"
#include "idle_test_world.h"

namespace {

using Type = idle::UpgradeButton::ButtonType;

// Runs one button per row in a world of its own. The kind is authored after addComponent but
// before the first step, so the start finds it in place. In the rows whose tag maps to a kind the
// authored kind differs from the expected one, so a start that did nothing would fail them:
// "wind_upgrade" is authored as Drone and must end as Wind_Turbine_Upgrade.
TEST(UpgradeButton, TheTagChoosesTheKindAtStart) {
    struct Case {
        const char* tag;
        Type authored, expected;
    } cases[] = {
        {"left_solar_activate", Type::BuyIsland, Type::Left_Solar_Activate},
        {"right_solar_activate", Type::BuyIsland, Type::Right_Solar_Activate},
        {"boats_activate", Type::BuyIsland, Type::Boats_Activate},
        {"wind_upgrade", Type::Drone, Type::Wind_Turbine_Upgrade},
        {"battery_upgrade", Type::BuyIsland, Type::Battery_Upgrade},
        {"collect_battery", Type::BuyIsland, Type::Collect_Battery},
        {"drone", Type::BuyIsland, Type::Drone},
        {"Drone", Type::Solar_Upgrade, Type::Solar_Upgrade},  // case matters
        {"solar_upgrade", Type::BuyIsland, Type::BuyIsland},  // no tag maps to it
        {"Untagged", Type::Boats_Activate, Type::Boats_Activate},
    };
    for (const Case& c : cases) {
        engine::World world;
        // Begins before the component is added, so lines logged at any point up to the end of the
        // first step are counted below.
        engine::LogCapture log;
        engine::SceneObject* o = world.createObject("Turbine");
        o->setTag(c.tag);
        auto* button = o->addComponent<idle::UpgradeButton>();
        button->buttonType = c.authored;
        EXPECT_EQ(button->buttonType, c.authored);  // not before it starts
        world.step(1.0f / 60.0f);
        EXPECT_EQ(button->buttonType, c.expected) << c.tag;
        int tagLines = 0;
        for (const auto& line : log.lines()) tagLines += line.text == c.tag;
        // Two lines equal to the tag are expected even for tags that choose no kind.
        EXPECT_EQ(tagLines, 2) << c.tag;
        button->OnMouseDown();  // a tap does nothing
        EXPECT_EQ(button->buttonType, c.expected);
    }
}

}  // namespace
