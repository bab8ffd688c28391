#include "display_mode.h"
