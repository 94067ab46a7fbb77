#pragma once

// The pictures live in a static library, so whoever links it registers them once at start.
void initResources();
