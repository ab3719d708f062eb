#include "frame/screenscale.h"

namespace ScreenScale {

// Windows reports the scale the user chose (100 %, 125 %, 150 % ...) exactly.
bool isNearlyWhole()
{
    return false;
}

} // namespace ScreenScale
