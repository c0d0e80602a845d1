#include "updates/discovery/readers/VendorXmlReaders.h"
