#include "court/Point.h"
