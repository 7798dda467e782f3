/*
 * Describes the stations' components to the engine's registry: the names of their fields and
 * callable methods, plus checks that report content a component could not work with. registerTypes
 * runs one function per group, once, and adds the run report's fields. The checks only append
 * messages to the problem list and change nothing on the component. Some restate limits that live
 * in other classes, such as the slots a Taker needs or the points of its carving path, so a change
 * there has to be made here too.
 */
#include "stations/stations_types.h"

#include <algorithm>
#include <string>

#include "engine/anim/animator.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/content/registry.h"
#include "engine/render/render_components.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "frame/game_preferences.h"
#include "frame/tags.h"
#include "stations/counter_bubbles.h"
#include "stations/giver.h"
#include "stations/purchasable_item.h"
#include "stations/screen_anchor.h"
#include "stations/station_marker.h"
#include "stations/station_report.h"
#include "stations/taker.h"
#include "stations/trigger_zones.h"

namespace stations {

namespace {

/// The positions the train-wood routine reads for a load of `count` pieces: the number of
/// entries each row needs.
void trainRowNeeds(int32_t count, size_t& row1, size_t& row2) {
    // Replays the placing of a load piece by piece and keeps, for each row, the highest index read
    // plus one. Pieces numbered below half the count belong to row 1, the others to row 2. A count
    // of 0 or less leaves both needs at 0.
    row1 = row2 = 0;
    const double half = double(count) * 0.5;
    int32_t counter = 0;
    for (int32_t n = 0; n < count; ++n) {
        size_t* row = &row1;
        if (!(half > double(n))) {
            // With 4 pieces half is 2: pieces 0 and 1 use row 1, the counter reaches 2 and
            // restarts, and pieces 2 and 3 read entries 0 and 1 of row 2, so the needs are 2 and
            // 2. With 5 pieces half is 2.5, which a whole counter never equals, so it runs on: row
            // 1 needs 3 entries, and pieces 3 and 4 read entries 3 and 4 of row 2, which therefore
            // needs 5.
            if (double(counter) == half) counter = 0;
            row = &row2;
        }
        *row = std::max(*row, size_t(counter) + 1);
        counter += 1;
    }
}

template <class Zone, class Builder>
Builder& zoneFields(Builder& b) {
    // The address of an inherited member has the type of the class that declares it, so each
    // pointer is cast to a member of Zone itself.
    return b.field("useTag", static_cast<bool Zone::*>(&Zone::useTag))
        .field("targetTag", static_cast<std::string Zone::*>(&Zone::targetTag))
        .field("tagetLayer", static_cast<engine::LayerMask Zone::*>(&Zone::tagetLayer))
        .field("sounds", static_cast<Sounds Zone::*>(&Zone::sounds));
}

void registerZones(engine::Registry& r) {
    r.record<Sounds>("Sounds")
        .field("clip", &Sounds::clip)
        .field("volume", &Sounds::volume)
        .field("pitch", &Sounds::pitch);
    // The events carry no object: a handler such as Taker::TriggerEnter takes no argument and
    // reads triggeredObject from this relay. With another tag the reported object might have no
    // carried stack, and the station would get nothing from it.
    r.component<ObjectTrigger>("ObjectTrigger")
        .field("targetTag", &ObjectTrigger::targetTag)
        .required()
        .field("TriggerExit", &ObjectTrigger::TriggerExit)
        .field("TriggerEnter", &ObjectTrigger::TriggerEnter)
        .field("TriggerStay", &ObjectTrigger::TriggerStay)
        .validate([](const ObjectTrigger& t, std::vector<std::string>& problems) {
            // The stations reach the player's stack through the reported object.
            if (t.targetTag != frame::Tags::PlayerTag)
                problems.push_back(std::string("targetTag: must be the player's tag \"") +
                                   frame::Tags::PlayerTag + "\", not \"" + t.targetTag + "\"");
        });
    // The builder is given a name because zoneFields takes it by non-const reference, which cannot
    // bind to a temporary.
    auto door = r.component<DoorTrigger>("DoorTrigger");
    zoneFields<DoorTrigger>(door);
    auto patch = r.component<PatchUnlocker>("PatchUnlocker");
    zoneFields<PatchUnlocker>(patch);
    // The offset may be left out: the panel then hangs at (0, 2.5, 0) from its target.
    r.component<ScreenAnchor>("ScreenAnchor")
        .field("target", &ScreenAnchor::target)
        .required()
        .field("offset", &ScreenAnchor::offset);
    r.component<CounterBubble>("CounterBubble")
        .field("station", &CounterBubble::station)
        .field("caption", &CounterBubble::caption);
    r.component<BubbleKeepOut>("BubbleKeepOut")
        .field("areas", &BubbleKeepOut::areas)
        .field("rows", &BubbleKeepOut::rows);
}

void registerGiver(engine::Registry& r) {
    r.asset<GiverPrefabs_Data>("GiverPrefabs_Data")
        .field("Prefabs", &GiverPrefabs_Data::Prefabs)
        .required();
    r.component<Giver>("Giver")
        .field("collectableType", &Giver::collectableType)
        .field("giverType", &Giver::giverType)
        .field("GenerationSpeed", &Giver::GenerationSpeed)
        .field("giverPrefabs", &Giver::giverPrefabs)
        .field("GiftParent", &Giver::GiftParent)
        .field("MaxGiftCount", &Giver::MaxGiftCount)
        .field("Offset", &Giver::Offset)
        .field("xCount", &Giver::xCount)
        .field("yCount", &Giver::yCount)
        .field("zCount", &Giver::zCount)
        .field("SpesificPositionsList", &Giver::SpesificPositionsList)
        .field("isGeneratingWithResource", &Giver::isGeneratingWithResource)
        .field("countText", &Giver::countText)
        .field("hb", &Giver::hb)
        .field("withAnimation", &Giver::withAnimation)
        .field("AnimateParent", &Giver::AnimateParent)
        .field("OnCollectedResource", &Giver::OnCollectedResource)
        .field("isTrainWood", &Giver::isTrainWood)
        .field("trainWoodPref", &Giver::trainWoodPref)
        .field("trainWoodPrefParent", &Giver::trainWoodPrefParent)
        .field("pos_List_TrainWood_1", &Giver::pos_List_TrainWood_1)
        .field("pos_List_TrainWood_2", &Giver::pos_List_TrainWood_2)
        .field("localScale", &Giver::localScale)
        .field("trainMoveAnim", &Giver::trainMoveAnim)
        .field("generatedWoodRotationValue", &Giver::generatedWoodRotationValue)
        .field("giver3VariableOfPlayer", &Giver::giver3VariableOfPlayer)
        .field("solidZ", &Giver::solidZ)
        .field("Canvas", &Giver::Canvas)
        .op("GiftGenerate", &Giver::GiftGenerate)
        .op("SetCurrentPlayer", &Giver::SetCurrentPlayer)
        .op("GiveGift", &Giver::GiveGift)
        .op("StopGivingGift", &Giver::StopGivingGift)
        .op("OnExit", &Giver::OnExit)
        .op("CollectGiftWithWait", &Giver::CollectGiftWithWait)
        .op("showTutorial", &Giver::showTutorial)
        .op("OnPlayerResourceDataChanged", &Giver::OnPlayerResourceDataChanged)
        .op("EnableCounterGUI", &Giver::EnableCounterGUI)
        .op("DisableCounterGUI", &Giver::DisableCounterGUI)
        .validate([](const Giver& g, std::vector<std::string>& problems) {
            // These three are demanded of this mode alone, so they stay optional as fields, and
            // each missing one gets its own message.
            if (g.mode() == Giver::Mode::FiveCount) {
                const char* what = "a five-count giver (giverType Type3) needs its ";
                if (!g.Canvas) problems.push_back(std::string("Canvas: ") + what + "counter panel");
                if (!g.countText)
                    problems.push_back(std::string("countText: ") + what + "count text");
                if (!g.hb) problems.push_back(std::string("hb: ") + what + "progress ring");
            }
            if (g.mode() == Giver::Mode::TrainWood) {
                // The needs are worked out for a full load of MaxGiftCount. A maximum of 5 asks
                // for 3 and 5 positions, so rows of 3 and 4 report only the second; spare
                // positions are accepted.
                size_t row1 = 0, row2 = 0;
                trainRowNeeds(g.MaxGiftCount, row1, row2);
                if (g.pos_List_TrainWood_1.size() < row1)
                    problems.push_back("pos_List_TrainWood_1: a load of " +
                                       std::to_string(g.MaxGiftCount) + " needs " +
                                       std::to_string(row1) + " positions, " +
                                       std::to_string(g.pos_List_TrainWood_1.size()) + " given");
                if (g.pos_List_TrainWood_2.size() < row2)
                    problems.push_back("pos_List_TrainWood_2: a load of " +
                                       std::to_string(g.MaxGiftCount) + " needs " +
                                       std::to_string(row2) + " positions, " +
                                       std::to_string(g.pos_List_TrainWood_2.size()) + " given");
            }
        });
}

void registerTaker(engine::Registry& r) {
    // This component sits on the wood piece, not on the taker: Taker::carve looks it up there and
    // calls resetData when the piece reaches the second point.
    r.component<WoodCarting>("WoodCarting")
        .field("originalWood", &WoodCarting::originalWood)
        .field("cartingWood", &WoodCarting::cartingWood)
        .op("resetData", &WoodCarting::resetData);
    // isCollectionDone is a setting that marks a store taker, and it decides which placing fields
    // count. A store stacks from startStackPos by xOffSet and yOffSet under
    // finalContainerStakeParent; any other taker uses TakerPositions and TakerParent.
    r.component<Taker>("Taker")
        .field("takerType", &Taker::takerType)
        .field("startStackPos", &Taker::startStackPos)
        .field("stackScale", &Taker::stackScale)
        .field("xOffSet", &Taker::xOffSet)
        .field("yOffSet", &Taker::yOffSet)
        .field("isCollectionDone", &Taker::isCollectionDone)
        .field("setFinalObjects", &Taker::setFinalObjects)
        .field("woodAnimation", &Taker::woodAnimation)
        .field("isTakerAndGiver", &Taker::isTakerAndGiver)
        .field("ConvertingSpeed", &Taker::ConvertingSpeed)
        .field("TakerParent", &Taker::TakerParent)
        .field("finalContainerStakeParent", &Taker::finalContainerStakeParent)
        .field("TakerPositions", &Taker::TakerPositions)
        .field("MaxTakerCount", &Taker::MaxTakerCount)
        .field("giver", &Taker::giver)
        .field("Canvas", &Taker::Canvas)
        .field("CounterResourceImage", &Taker::CounterResourceImage)
        .field("CounterText", &Taker::CounterText)
        .required()
        .field("ConverterObj", &Taker::ConverterObj)
        .field("OnTaked", &Taker::OnTaked)
        .field("OnConverted", &Taker::OnConverted)
        .op("TriggerEnter", &Taker::TriggerEnter)
        .op("TriggerExit", &Taker::TriggerExit)
        .op("TriggerStay", &Taker::TriggerStay)
        .op("StartConverting", &Taker::StartConverting)
        .op("EnableCounterGUI", &Taker::EnableCounterGUI)
        .op("DisableCounterGUI", &Taker::DisableCounterGUI)
        .op("showTutorialOff", &Taker::showTutorialOff)
        .op("tutorialDone", &Taker::tutorialDone)
        .validate([](const Taker& t, std::vector<std::string>& problems) {
            // A capacity of 0 passes, because Taker::start then uses the number of slots. With 4
            // slots a capacity of 6 is reported, since the fifth and sixth items would have no
            // slot to lie in.
            if (!t.isCollectionDone && t.MaxTakerCount > int32_t(t.TakerPositions.size()))
                problems.push_back(
                    "TakerPositions: a taker that is not a store taker needs at "
                    "least MaxTakerCount (" +
                    std::to_string(t.MaxTakerCount) + ") slots, " +
                    std::to_string(t.TakerPositions.size()) + " given");
            // Taker::start replaces only 0, so a negative capacity would stay and TriggerEnter
            // would treat the empty taker as full.
            if (t.MaxTakerCount < 0) problems.push_back("MaxTakerCount: must not be negative");
            // A store taker swaps every delivered item for its final object; without one it
            // destroys what it is given and can never fill.
            if (t.isCollectionDone && !t.setFinalObjects)
                problems.push_back(
                    "setFinalObjects: a store taker needs the final object that replaces each "
                    "delivered item");
            // An empty path is valid: the taker then converts on a timer. Otherwise the first
            // three entries must all be set, because carve visits indexes 0 to 2 and ends the trip
            // at an unset one. Entries after the third are not visited, so they are not checked.
            if (!t.woodAnimation.empty()) {
                bool complete = t.woodAnimation.size() >= 3;
                for (size_t i = 0; i < t.woodAnimation.size() && i < 3; ++i)
                    complete = complete && t.woodAnimation[i];
                if (!complete)
                    problems.push_back("woodAnimation: the carving path needs three points");
            }
        });
}

void registerPurchase(engine::Registry& r) {
    // isPurchased is a field so that a point can be authored as already bought, which
    // StationMarker::start takes over without a celebration. moneyPrice is not registered here;
    // the level set-up writes it in code before start.
    r.component<PurchasableItem>("PurchasableItem")
        .field("purchasableType", &PurchasableItem::purchasableType)
        .field("isPurchased", &PurchasableItem::isPurchased)
        .field("Price", &PurchasableItem::Price)
        .field("showMeshStart", &PurchasableItem::showMeshStart)
        .field("SaleMaterial", &PurchasableItem::SaleMaterial)
        .field("PurchasedMaterial", &PurchasableItem::PurchasedMaterial)
        .field("Mesh", &PurchasableItem::Mesh)
        .field("text", &PurchasableItem::text)
        .field("OnStayEvent", &PurchasableItem::OnStayEvent)
        .field("OnPurchasedEvent", &PurchasableItem::OnPurchasedEvent)
        .field("meshMaterialObj", &PurchasableItem::meshMaterialObj)
        .field("meshFXEnable", &PurchasableItem::meshFXEnable)
        .op("TriggerEnter", &PurchasableItem::TriggerEnter)
        .op("TriggerExit", &PurchasableItem::TriggerExit)
        .op("TriggerStay", &PurchasableItem::TriggerStay)
        .op("DecreasePrice", &PurchasableItem::DecreasePrice)
        .op("UpdateText", &PurchasableItem::UpdateText)
        .op("OnPurchased", &PurchasableItem::OnPurchased)
        .op("showTutorial", &PurchasableItem::showTutorial);
}

void registerMarker(engine::Registry& r) {
    // card and count are required because lateUpdate shows or hides the one by the text of the
    // other. The remaining references are optional, and the marker tests each of them for null
    // before use.
    r.component<StationMarker>("StationMarker")
        .field("giver", &StationMarker::giver)
        .field("purchase", &StationMarker::purchase)
        .field("card", &StationMarker::card)
        .required()
        .field("icon", &StationMarker::icon)
        .field("moneySprite", &StationMarker::moneySprite)
        .field("count", &StationMarker::count)
        .required()
        .field("burst", &StationMarker::burst)
        .field("chime", &StationMarker::chime)
        .field("gamePreferences", &StationMarker::gamePreferences);
}

}  // namespace

void registerTypes() {
    // A repeated call returns at once, so callers need not know whether the types are registered.
    // The flag is raised before the work, so a call made during registration returns too.
    static bool done = false;
    if (done) return;
    done = true;
    auto& r = engine::Registry::get();
    registerZones(r);
    registerGiver(r);
    registerTaker(r);
    registerPurchase(r);
    registerMarker(r);
    // Adding the report fields here puts them under the same guard as the types.
    StationReport::registerFields();
}

}  // namespace stations
