#include "app/shell/ui/ShellUi.h"
