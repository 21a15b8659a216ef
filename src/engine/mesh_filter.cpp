// SPDX-License-Identifier: MIT
#include "engine/mesh_filter.h"
