#include "MvModelTypes.h"
