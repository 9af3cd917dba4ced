// Checked conversions: a converted value is always defined, whatever the file held.
#include "base/checked.h"

int32_t chk_float_to_i32(float value)
{
    if (value != value)
        return 0;  // NaN
    // 2^31 is exact in a float; everything below it and above -2^31 converts safely.
    if (value >= 2147483648.0f)
        return INT32_MAX;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    return (int32_t)value;
}
