#include "tiff_loader.h"
