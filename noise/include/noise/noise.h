// The whole noise-and-random-numbers interface.
#pragma once

#include "noise/gradient_noise.h"
#include "noise/mt19937.h"
#include "noise/periodic_noise.h"
