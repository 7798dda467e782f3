// A giver station: makes gifts of one kind, shows them at fixed positions around the station,
// and hands them to the player standing beside it, one per give step. The mode comes from
// `giverType`: a grid of computed positions (Type1), two rows of wood on the train (Type1 with
// `isTrainWood`), authored spots (Type2, woodWithoutBark, Plank; optionally flying in from
// `AnimateParent`), or the five-count giver (Type3) that hands each new gift straight over while
// a ring fills. Its handlers are bound in content to the ObjectTrigger on the same object.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/content/asset.h"
#include "engine/math/math.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/scene/object.h"
#include "engine/scene/routine.h"
#include "frame/resource_type.h"
#include "frame/variables.h"

namespace engine {
class Animator;
namespace ui {
class Text;
class ProgressRing;
}  // namespace ui
}  // namespace engine

namespace stations {

class ObjectTrigger;

/// One gift template per resource kind (index = kind value 0..6).
class GiverPrefabs_Data : public engine::Asset {
  public:
    std::array<frame::GameObjectVariable*, frame::kResourceKindCount> Prefabs{};
};

class Giver : public engine::Component {
  public:
    frame::ResourceType collectableType = frame::ResourceType::Type0;
    frame::ResourceType giverType = frame::ResourceType::Type0;
    frame::FloatVariable* GenerationSpeed = nullptr;
    GiverPrefabs_Data* giverPrefabs = nullptr;
    /// Run time: chosen at start.
    const engine::Template* GiftPrefab = nullptr;
    engine::Ref<engine::SceneObject> GiftParent;
    int32_t MaxGiftCount = 0;
    int32_t CurrentGiftCount = 0;
    std::vector<engine::Ref<engine::SceneObject>> GiftList;
    frame::Vector3Variable* Offset = nullptr;
    float _y = 0.0f;
    int32_t CurrentXPos = 0;
    int32_t xCount = 0;
    int32_t yCount = 0;
    int32_t zCount = 0;
    std::vector<engine::Vec3> posList;
    std::vector<engine::Ref<engine::SceneObject>> SpesificPositionsList;
    bool isGeneratingWithResource = false;
    engine::Ref<engine::ui::Text> countText;
    engine::Ref<engine::ui::ProgressRing> hb;
    bool generationCompleted = false;
    bool startGiving = false;
    float currentGenerationTime = 0.0f;
    engine::Ref<stations::ObjectTrigger> ObjectTrigger;
    engine::Ref<engine::SceneObject> CurrentPlayer;
    bool withAnimation = false;
    engine::Ref<engine::SceneObject> AnimateParent;
    engine::Event OnCollectedResource;
    engine::Ref<engine::SceneObject> _newGift;
    bool isTrainWood = false;
    const engine::Template* trainWoodPref = nullptr;
    engine::Ref<engine::SceneObject> trainWoodPrefParent;
    std::vector<engine::Vec3> pos_List_TrainWood_1;
    std::vector<engine::Vec3> pos_List_TrainWood_2;
    int32_t playerMaxCapasity = 0;
    int32_t playerCollectionCounter = 0;
    engine::Vec3 localScale{};
    engine::Ref<engine::Animator> trainMoveAnim;
    bool isTrainReached = true;
    engine::Vec3 generatedWoodRotationValue{};
    frame::IntVariable* giver3VariableOfPlayer = nullptr;
    float solidZ = 0.0f;
    int32_t counter = 0;
    bool isVisited = false;
    engine::Ref<engine::SceneObject> Canvas;

    enum class Mode { None, Grid, TrainWood, Spot, FiveCount };
    /// The mode chosen by `giverType` (and `isTrainWood`).
    Mode mode() const;
    bool isFull() const { return CurrentGiftCount >= MaxGiftCount; }

    void start() override;
    void update() override;

    void GiftGenerate();
    void SetCurrentPlayer();
    void GiveGift();
    void StopGivingGift();
    void OnExit();
    void CollectGiftWithWait();
    /// A carrier other than the player (a hired helper) takes the newest gift as a give step
    /// takes it for the player: it leaves the giver, generation goes on and
    /// `OnCollectedResource` fires. False (and nothing changes) when there is no gift to give or
    /// the giver counts its gifts out (the five-count giver); `from` gets the gift's position.
    bool HandOverGift(engine::Vec3& from);
    /// Seconds between two give steps.
    static constexpr float kGiveStepSeconds = 0.25f;
    /// What the five-count timer adds every 1/60 game second.
    static constexpr float kFiveCountStep = 0.01f;
    void showTutorial();
    void OnPlayerResourceDataChanged(int32_t _amount);
    void EnableCounterGUI();
    void DisableCounterGUI();
    const engine::Template* ReturnGiverPrefab() const;
    engine::Vec3 ReturnGiftPosition2();

    /// Gifts made since the giver started (each one traced as "gift").
    int32_t giftsMade() const { return giftsMade_; }

  private:
    engine::Routine DelayedGiftGenerate();
    engine::Routine WoodGenerateOnTrain();
    engine::Routine DelayedGiftGenerateOnSpesificPositions();
    engine::Routine DelayedGiveGift();
    engine::SceneObject* makeGift(const engine::Template* tmpl, engine::SceneObject* parent,
                                  engine::Vec3 worldPosition);
    void addGift(engine::SceneObject* gift);
    /// A chain that cannot place its next gift ends as a full giver does.
    void endChain();
    void setCountText(int32_t value);

    int32_t giftsMade_ = 0;

    // Gifts are made ahead of need and handed-over ones come back, so making a gift during
    // play instantiates no template once the giver is warm.
    struct SpareGift {
        engine::Ref<engine::SceneObject> object;
        const engine::Template* prefab = nullptr;
    };
    /// The scale of the gift template's root, as a new copy has it.
    std::optional<engine::Vec3> spareScale_;
    /// Inactive, under the holder; the next gift is taken from the back.
    std::vector<SpareGift> spares_;
    /// Handed over this frame: kept (as their deletion would be) until the frame's late ticks.
    std::vector<SpareGift> handedOver_;
    engine::Ref<engine::SceneObject> spareHolder_;
    /// The switched-off object under the giver that holds the spares (made when first needed).
    engine::SceneObject* spareHolder();
    /// The template of this giver's gifts (its mode's).
    const engine::Template* giftPrefab() const;
    /// Makes one spare gift when the giver holds fewer spares and gifts than it has places.
    void makeSpare();
    /// A gift leaves the giver (it was handed to the player): kept for reuse.
    void handOverGift(engine::SceneObject* gift);
    /// The last gift leaves the giver (to the player or a helper): the count, the next gift's
    /// generation, OnCollectedResource and the train's reset follow.
    void releaseLastGift();

  public:
    void lateUpdate() override;
    /// Spare gifts ready for reuse (for tests).
    size_t spareCount() const { return spares_.size(); }
};

}  // namespace stations
