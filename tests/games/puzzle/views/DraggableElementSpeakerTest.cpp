/*
 * Checks that the speaker says the element's id whenever Dragged turns from false to true, reading
 * the element at that moment.
 */
#include "games/puzzle/views/DraggableElementSpeaker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/common/Elements.h"

namespace td {
namespace {

TEST(DraggableElementSpeakerTest, EveryPickUpSaysTheNameAndLettingGoSaysNothing) {
    DraggableElementModel model;
    model.GameEllement.Set(testing::MakeElement("farm_4"));
    model.Dragged.Set(true);  // held before the speaker binds: not a new pick-up
    Node node("Draggable");
    std::vector<std::string> said;
    node.AddComponent<DraggableElementSpeaker>().Bind(model, [&](const std::string& id) { said.push_back(id); });
    EXPECT_TRUE(said.empty());

    model.Dragged.Set(false);
    model.Dragged.Set(true);
    model.Dragged.Set(false);
    model.GameEllement.Set(testing::MakeElement("africa_1"));
    model.Dragged.Set(true);
    model.Dragged.Set(false);
    model.Dragged.Set(true);
    // The hold from before Bind is missing. farm_4 was picked up once, and africa_1 twice, so the
    // same id is said again for a new pick-up.
    EXPECT_EQ(said, (std::vector<std::string>{"farm_4", "africa_1", "africa_1"}));
}

}  // namespace
}  // namespace td
