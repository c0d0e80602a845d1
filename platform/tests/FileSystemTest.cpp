#include "platform/FileSystem.h"
#include "tests/common/TestSupport.h"
