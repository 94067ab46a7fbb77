#include "Session.h"

// One Session per run, built on the first call and shared afterwards.
Session& session() {
    static Session s;
    return s;
}
