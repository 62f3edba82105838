#include "provisioning/download_timings.h"

namespace velkarion::provisioning {

DownloadTimings &downloadTimings()
{
    static DownloadTimings timings;
    return timings;
}

} // namespace velkarion::provisioning
