#include "platform/KeyedArchive.h"
#include "tests/common/TestSupport.h"
