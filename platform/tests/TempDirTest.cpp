#include "platform/TempDir.h"
#include "tests/common/TestSupport.h"
