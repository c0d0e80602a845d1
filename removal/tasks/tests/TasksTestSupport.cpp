#include "removal/tasks/tests/TasksTestSupport.h"
