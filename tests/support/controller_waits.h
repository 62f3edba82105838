#pragma once

#include "pipeline/workspace_controller.h"

#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <functional>

namespace velkarion::test {

// Runs the event loop until `done` holds after some change of the controller, at most `limit`.
inline bool waitForController(pipeline::WorkspaceController &controller, const std::function<bool()> &done,
                              std::chrono::milliseconds limit = std::chrono::seconds(15))
{
    if (done())
        return true;
    QEventLoop loop;
    const auto check = [&] {
        if (done())
            loop.quit();
    };
    QObject::connect(&controller, &pipeline::WorkspaceController::changed, &loop, check);
    QObject::connect(&controller, &pipeline::WorkspaceController::laneChanged, &loop, check);
    QObject::connect(&controller, &pipeline::WorkspaceController::requestStarted, &loop, check);
    QTimer::singleShot(limit, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

// Waits until the current request has lanes and every one of them is done.
inline bool waitForAllLanesDone(pipeline::WorkspaceController &controller)
{
    return waitForController(controller, [&controller] {
        const auto &lanes = controller.laneResults();
        return !lanes.isEmpty()
               && std::all_of(lanes.cbegin(), lanes.cend(),
                              [](const pipeline::LaneResult &lane) { return lane.done; });
    });
}

} // namespace velkarion::test
