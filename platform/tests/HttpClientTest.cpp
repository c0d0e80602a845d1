#include "platform/HttpClient.h"
#include "tests/common/TestSupport.h"
