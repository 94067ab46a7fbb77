#include "../masterdata/../ui/CellGrid.h"
#include <storage/Database.h>
#include "./CellGrid.h"
