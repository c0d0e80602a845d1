#include "platform/PropertyList.h"
#include "tests/common/TestSupport.h"
