#include "StaffRules.h"
#include "../../gui/widgets/CellGrid.h"
#include <core/storage/Database.h>
#include "core/history/History.h"
#include "gui/masterdata/StaffWindow.h"
