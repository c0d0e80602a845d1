#include "updates/discovery/readers/SyncTwoFoldersUpdateReader.h"
