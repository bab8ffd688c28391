#include "terrain.h"
