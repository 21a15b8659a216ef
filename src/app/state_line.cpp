#include "app/state_line.h"

namespace contrail::app {

void AppendState(JsonLine&, engine::Runtime&, const content::GameScene&) {}

}  // namespace contrail::app
