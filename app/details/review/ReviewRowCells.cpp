#include "app/details/review/ReviewRowCells.h"
