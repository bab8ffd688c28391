#include "ball_mesh.h"
