#include "CPadController.h"
