// Services of parts that come later (see services.h).
#include "contact/card/services.h"

#include "contact/card/card.h"
#include "contact/card/registry.h"

namespace contact {

}  // namespace contact
