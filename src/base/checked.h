// Checked conversions for values read from files that players may edit by hand.
#pragma once

#include <stdint.h>

// The float as a 32-bit integer, truncated toward zero: NaN gives 0, and a value beyond
// the range (infinities included) gives the nearest end. Used wherever a stored average
// becomes an int (the best-profiles table).
int32_t chk_float_to_i32(float value);
