#include "menu_layout.h"
