// The tests' precompiled header, shared by every test executable: the libraries' and GoogleTest.
#include "Precompiled.h"

#include <gtest/gtest.h>
