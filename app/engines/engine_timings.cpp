/*
 * Holds the one shared set of durations, built on first use.
 */
#include "engines/engine_timings.h"

namespace velkarion::engines {

EngineTimings &engineTimings()
{
    static EngineTimings timings;
    return timings;
}

} // namespace velkarion::engines
