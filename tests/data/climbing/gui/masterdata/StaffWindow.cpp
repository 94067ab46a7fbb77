#include "StaffWindow.h"
#include "gui/scheduling/SchedulePage.h"
