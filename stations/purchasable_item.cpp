// Placeholder body; the purchase point is being written.
#include "stations/purchasable_item.h"

namespace stations {

void PurchasableItem::DecreasePrice() {}

}  // namespace stations
