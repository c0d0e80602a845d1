#include "app/details/review/ReviewRows.h"
