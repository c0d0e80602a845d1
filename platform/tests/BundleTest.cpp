#include "platform/Bundle.h"
#include "tests/common/TestSupport.h"
