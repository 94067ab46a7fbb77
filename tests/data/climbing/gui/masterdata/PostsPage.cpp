#include "PostsPage.h"
#include "../../core/storage/Database.h"
#include "../scheduling/SchedulePage.h"
#include <gui/money/FeePage.h>
#include <QString>
#include "./../app/MainWindow.h"
#  include "gui/widgets/../money/BonusPage.h"
#include "../widgets/CellGrid.h"
#include "StaffWindow.h"
#include "core/masterdata/StaffRules.h"
#include "core/money/Money.h"
