#include "held_object.h"
