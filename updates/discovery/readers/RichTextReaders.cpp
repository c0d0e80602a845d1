#include "updates/discovery/readers/RichTextReaders.h"
