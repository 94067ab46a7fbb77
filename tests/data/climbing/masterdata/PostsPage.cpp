#include "PostsPage.h"
#include "../storage/Database.h"
#include "../scheduling/SchedulePage.h"
#include <money/FeePage.h>
#include <QString>
#include "./../app/MainWindow.h"
#  include "ui/../money/BonusPage.h"
#include "../ui/CellGrid.h"
#include "StaffWindow.h"
