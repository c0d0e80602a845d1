#include "platform/Trash.h"
#include "tests/common/TestSupport.h"
