#include "updates/discovery/readers/VendorJsonReaders.h"
