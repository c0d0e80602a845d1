#include "leftovers/separation/tests/SeparationTestSupport.h"
