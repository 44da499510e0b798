#include "menus/NextButton1.h"
