#include "provisioning/lane_paths.h"

#include <QFileInfo>

namespace velkarion::provisioning {

core::AppConfig withManagedModelPaths(core::AppConfig config, const ModelStorage &storage)
{
    for (core::Lane &lane : config.lanes) {
        if (lane.engine.kind != core::EngineKind::LlamaServer)
            continue;
        const auto entry = findEntry(storage.catalog(), lane.modelTag);
        if (!entry)
            continue;
        const QString managed = storage.entryFile(*entry);
        if (QFileInfo(managed).isFile())
            lane.engine.modelPath = managed;
    }
    return config;
}

QCoro::Task<core::AppConfig> adoptForChannel(ModelStorage &storage, core::AppConfig config,
                                             QString appHome)
{
    const QList<core::Lane> configured = config.lanes;
    core::AppConfig adopted = co_await storage.adoptRequiredModels(config, appHome);
    if (storage.channel() != QLatin1String("dev"))
        co_return adopted;

    QList<core::Lane> lanes = configured;
    for (core::Lane &lane : lanes) {
        if (lane.engine.kind != core::EngineKind::LlamaServer)
            continue;
        const auto entry = findEntry(storage.catalog(), lane.modelTag);
        if (!entry)
            continue;
        lane.engine.modelPath = storage.entryFile(*entry);
        for (const core::Lane &found : std::as_const(adopted.lanes)) {
            if (found.modelTag == lane.modelTag)
                lane.engine.modelPath = found.engine.modelPath;
        }
    }
    adopted.lanes = lanes;
    co_return adopted;
}

core::AppConfig provisionedConfig(core::AppConfig running, const ModelStorage &storage)
{
    if (storage.channel() != QLatin1String("dev"))
        return running;
    QList<core::Lane> lanes;
    for (const core::Lane &lane : std::as_const(running.lanes)) {
        if (lane.engine.kind == core::EngineKind::LlamaServer
            && findEntry(storage.catalog(), lane.modelTag))
            lanes.append(lane);
    }
    running.lanes = lanes;
    return running;
}

} // namespace velkarion::provisioning
