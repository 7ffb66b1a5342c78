#include "MvShellTypes.h"
