#include "app/store_state.h"

namespace contrail::app {

std::string StoreCellsJson(const content::GameScene&) { return "[]"; }
std::string CurrentSkinName(const content::GameScene&) { return ""; }

}  // namespace contrail::app
