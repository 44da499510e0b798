// The tests' precompiled header, shared by every test executable: the libraries' and GoogleTest.
#pragma GCC system_header
#include "Precompiled.h"

#include <gtest/gtest.h>
