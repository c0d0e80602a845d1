#include "updates/discovery/readers/BBEditUpdateReader.h"
