#include "XS.h"
