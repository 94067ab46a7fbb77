#include "../masterdata/../widgets/CellGrid.h"
#include <core/storage/Database.h>
#include "./CellGrid.h"
