#include "app/details/review/SelectedFilesDataDisplayController.h"
