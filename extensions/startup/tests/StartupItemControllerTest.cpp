#include "extensions/startup/StartupItemController.h"

#include <gtest/gtest.h>
