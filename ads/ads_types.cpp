#include "ads/ads_types.h"

#include "ads/ads_controller.h"
#include "engine/content/registry.h"
#include "frame/reference_manager.h"

namespace ads {

void registerTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    engine::Registry::get()
        .component<AdsController>("AdsController")
        .field("referenceManager", &AdsController::referenceManager);
}

}  // namespace ads
