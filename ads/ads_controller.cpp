#include "ads/ads_controller.h"

#include "frame/reference_manager.h"

namespace ads {

void AdsController::OnEnableInit(frame::ReferenceManager* hub) {
    referenceManager = hub;
}

}  // namespace ads
