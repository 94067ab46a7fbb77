#include "StaffWindow.h"
#include "scheduling/SchedulePage.h"
