#include "ball.h"
