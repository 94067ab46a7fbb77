/*
 * Registers the assets resource collection, which a static library must do explicitly.
 */
#include "Resources.h"

#include <QtGlobal>

static void initAssets() {
    Q_INIT_RESOURCE(assets);
}

void initResources() {
    initAssets();
}
