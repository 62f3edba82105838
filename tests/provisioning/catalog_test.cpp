#include "test_support.h"

#include "provisioning/catalog.h"

#include <gtest/gtest.h>

namespace velkarion::test {
namespace {

using provisioning::modelCatalog;

TEST(CatalogTest, DownloadHostsDefaultToThePublicHostsAndFollowTheEnvironment)
{
    {
        ScopedEnv hub("VELKARION_MODEL_HUB", std::nullopt);
        ScopedEnv code("VELKARION_CODE_HOST", std::nullopt);
        EXPECT_EQ(findEntry(modelCatalog(), QStringLiteral("gemma4-e4b-QAT-q4_0"))->url,
                  QStringLiteral("https://huggingface.co/google/gemma-4-E4B-it-qat-q4_0-gguf/resolve/"
                                 "4b4a2c1d584be7264f87aac328a1bc739ce81b6c/gemma-4-E4B_q4_0-it.gguf"));
        EXPECT_EQ(provisioning::linuxRuntimeArchiveEntry().url,
                  QStringLiteral("https://github.com/ggml-org/llama.cpp/releases/download/b10621/"
                                 "llama-b10621-bin-ubuntu-vulkan-x64.tar.gz"));
    }
    ScopedEnv hub("VELKARION_MODEL_HUB", QByteArray("https://127.0.0.1:8443/"));
    ScopedEnv code("VELKARION_CODE_HOST", QByteArray("https://127.0.0.1:9443"));
    for (const provisioning::CatalogItem &item : modelCatalog()) {
        EXPECT_TRUE(item.entry.url.startsWith(QStringLiteral("https://127.0.0.1:8443/")))
            << item.key.toStdString();
        EXPECT_TRUE(item.entry.url.endsWith(QLatin1Char('/') + item.entry.fileName));
        EXPECT_EQ(item.entry.sha256.size(), 64);
    }
    EXPECT_EQ(provisioning::windowsRuntimeArchiveEntry().url,
              QStringLiteral("https://127.0.0.1:9443/ggml-org/llama.cpp/releases/download/b10621/"
                             "llama-b10621-bin-win-vulkan-x64.zip"));
}

TEST(CatalogTest, RequiredModelIsInTheCatalogAndTheOrderIsFixed)
{
    QStringList keys;
    for (const provisioning::CatalogItem &item : modelCatalog())
        keys.append(item.key);
    EXPECT_EQ(keys, (QStringList{QStringLiteral("qwen35-4b-Q6_K"), QStringLiteral("gemma4-e4b-QAT-q4_0"),
                                 QStringLiteral("gemma4-e2b-QAT-q4_0")}));
    EXPECT_EQ(provisioning::requiredModelKeys(), QStringList{QStringLiteral("gemma4-e4b-QAT-q4_0")});
    EXPECT_EQ(provisioning::buildChannel(), QStringLiteral("release"));
}

} // namespace
} // namespace velkarion::test
