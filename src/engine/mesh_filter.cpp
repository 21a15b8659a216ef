#include "engine/mesh_filter.h"
