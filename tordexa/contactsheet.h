#pragma once

#include "tordexa/picture.h"

#include <vector>

// One picture with small copies of the stills in rows, left to right in the
// order given, on a dark ground. Null when there are no stills.
Picture contactSheet(const std::vector<Picture> &stills);
