#include "noise/noise.h"
