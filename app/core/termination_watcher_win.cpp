#include "core/termination_watcher.h"

namespace velkarion::core {

// On Windows the host window receives the session's end and closes the application itself.
struct TerminationWatcher::Private
{
};

TerminationWatcher::TerminationWatcher(QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Private>())
{
}

TerminationWatcher::~TerminationWatcher() = default;

} // namespace velkarion::core
