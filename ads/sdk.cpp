// Placeholder body; the host bridge is being written.
#include "ads/sdk.h"

namespace Pelko {

void Sdk::showVideo(AdCallback) {}

}  // namespace Pelko
