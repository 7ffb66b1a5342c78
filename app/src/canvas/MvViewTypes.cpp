#include "MvViewTypes.h"
