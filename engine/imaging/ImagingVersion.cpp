#include "ImagingVersion.h"
