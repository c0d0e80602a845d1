#include "platform/UserDefaults.h"
#include "tests/common/TestSupport.h"
