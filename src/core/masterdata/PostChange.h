#pragma once
#include "MasterDataStore.h"

#include <QString>

namespace PostChange {
// What a post's save changed, in words for the change history: "周末白班 排班规律：每天 → 周末及节假日",
// several changes joined by "；". Empty when nothing changed.
QString text(const PostRecord& before, const PostRecord& after);
} // namespace PostChange
