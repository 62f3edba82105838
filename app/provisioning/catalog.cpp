#include "provisioning/catalog.h"

#include "core/app_config.h"

namespace velkarion::provisioning {

namespace {

QString baseFrom(const char *variable, const char *fallback)
{
    QString base = qEnvironmentVariable(variable);
    if (base.isEmpty())
        base = QString::fromUtf8(fallback);
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

ModelCatalogEntry entry(const QString &base, const char *path, const char *fileName,
                        const char *sha256, qint64 size)
{
    return {QString::fromUtf8(fileName), base + QString::fromUtf8(path), QString::fromUtf8(sha256),
            size};
}

const char kRuntimeReleasePath[] = "/ggml-org/llama.cpp/releases/download/b10621/";

} // namespace

std::optional<ModelCatalogEntry> findEntry(const ModelCatalog &catalog, const QString &key)
{
    for (const CatalogItem &item : catalog) {
        if (item.key == key)
            return item.entry;
    }
    return std::nullopt;
}

QString modelHubBase() { return baseFrom("VELKARION_MODEL_HUB", VELKARION_MODEL_HUB_DEFAULT); }
QString codeHostBase() { return baseFrom("VELKARION_CODE_HOST", VELKARION_CODE_HOST_DEFAULT); }

ModelCatalog modelCatalog()
{
    const QString hub = modelHubBase();
    return {
        {QStringLiteral("qwen35-4b-Q6_K"),
         entry(hub,
               "/bartowski/Qwen_Qwen3.5-4B-GGUF/resolve/4168f45a16a1290d65a4ec0fa312ae917a4c15d6/"
               "Qwen_Qwen3.5-4B-Q6_K.gguf",
               "Qwen_Qwen3.5-4B-Q6_K.gguf",
               "5a5bc7a3f9375b395e9f81fb69109038cf160c84606b8192f13cbb8355ca59f2", 3805358048)},
        {QStringLiteral("gemma4-e4b-QAT-q4_0"),
         entry(hub,
               "/google/gemma-4-E4B-it-qat-q4_0-gguf/resolve/4b4a2c1d584be7264f87aac328a1bc739ce81b6c/"
               "gemma-4-E4B_q4_0-it.gguf",
               "gemma-4-E4B_q4_0-it.gguf",
               "676c35070db6dbe52f93e9c864ee0fba4eddea94b9c875d9cb10daff453fbaee", 5154941280)},
        {QStringLiteral("gemma4-e2b-QAT-q4_0"),
         entry(hub,
               "/google/gemma-4-E2B-it-qat-q4_0-gguf/resolve/675cff42a74c774d6cb76f76d8eacb49b48c9b93/"
               "gemma-4-E2B_q4_0-it.gguf",
               "gemma-4-E2B_q4_0-it.gguf",
               "fa401b55b07ee70a54c6dae3903c783a6e65064312529ea57175cb5f8dec6634", 3349516256)},
    };
}

QStringList requiredModelKeys() { return {QString::fromLatin1(core::kDefaultLaneTag)}; }

ModelCatalogEntry linuxRuntimeArchiveEntry()
{
    const QString path = QString::fromLatin1(kRuntimeReleasePath)
                         + QStringLiteral("llama-b10621-bin-ubuntu-vulkan-x64.tar.gz");
    return {QStringLiteral("llama-b10621-bin-ubuntu-vulkan-x64.tar.gz"), codeHostBase() + path,
            QStringLiteral("3db8e4411033ef4531072be43377e859bcdbf9640c7bb36f9656e538eabd0978"),
            32914916};
}

ModelCatalogEntry windowsRuntimeArchiveEntry()
{
    const QString path = QString::fromLatin1(kRuntimeReleasePath)
                         + QStringLiteral("llama-b10621-bin-win-vulkan-x64.zip");
    return {QStringLiteral("llama-b10621-bin-win-vulkan-x64.zip"), codeHostBase() + path,
            QStringLiteral("2672d85bf87c8280d94dee01eb6a86280046878f70a07d786a93637fa9081163"),
            34403304};
}

QString buildChannel() { return QStringLiteral(VELKARION_CHANNEL); }

} // namespace velkarion::provisioning
