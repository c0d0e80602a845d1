#include "platform/ProcessRunner.h"
#include "tests/common/TestSupport.h"
