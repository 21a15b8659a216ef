// SPDX-License-Identifier: MIT
#include "ui/urls.h"

namespace contrail {

const std::string Urls::RateUrl = "market://details?id=com.contrail.game";

}  // namespace contrail
