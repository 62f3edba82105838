/*
 * Checks what users read in each interface language: messages with arguments, download prompts,
 * and plain catalog strings looked up by their English source text. The installed language is
 * shared by the whole process, so each test calls installUiLanguage first and only then asks for
 * texts, which come out in the language in force at that moment. The last test also follows the
 * side effects of an install: the resolved code, the LanguageChange event, the default locale and
 * the translation contexts that get an answer.
 */
#include "l10n/catalog.h"
#include "l10n/locale_resolution.h"
#include "l10n/messages.h"

#include "test_support.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace velkarion;
using namespace velkarion::l10n;

namespace {

// Restores English after a test that switched the UI language.
class MessagesTest : public ::testing::Test
{
protected:
    // Runs after a failed ASSERT too, so a test that stops halfway through the languages does not
    // leave its last one installed for the tests that follow.
    void TearDown() override { installUiLanguage(QStringLiteral("en")); }
};

struct ArgumentCase
{
    const char *name;
    // A callable, not a finished string, because it has to run after each installUiLanguage call.
    // A QString stored here would be fixed in the language in force while the table was built.
    std::function<QString()> message;
    // en, ko, nl, de, es, pt, fr, zh-Hans, zh-Hant: the order of the UI language table.
    std::array<const char *, 9> expected;
};

} // namespace

TEST_F(MessagesTest, MessagesWithArgumentsInEveryLanguage)
{
    // Hours keep one decimal and take the separator of the language: 1.5 stays 1.5 in English,
    // Korean and Chinese, and becomes 1,5 in Dutch, German, Spanish, Portuguese and French.
    // Versions, key names and paths go in unchanged.
    const std::vector<ArgumentCase> cases = {
        {"version", [] { return msg::versionAvailable(QStringLiteral("1.2.0")); },
         {"Version 1.2.0 is available.", "새 버전 1.2.0을 다운로드할 수 있어요.",
          "Versie 1.2.0 is beschikbaar.", "Version 1.2.0 ist verfügbar.",
          "La versión 1.2.0 está disponible.", "A versão 1.2.0 está disponível.",
          "La version 1.2.0 est disponible.", "新版本 1.2.0 已可下载。", "新版本 1.2.0 已可下載。"}},
        // No plural forms: the bare number sits between the two pieces.
        {"minutes", [] { return msg::minutesLeft(1); },
         {"about 1 min left", "약 1분 남음", "Nog ongeveer 1 min.", "Noch etwa 1 Min.",
          "Quedan unos 1 min", "Faltam cerca de 1 min", "Environ 1 min restantes", "大约还需 1 分钟",
          "大約還需 1 分鐘"}},
        {"hours", [] { return msg::hoursLeft(1.5); },
         {"about 1.5 hr left", "약 1.5시간 남음", "Nog ongeveer 1,5 uur", "Noch etwa 1,5 Std.",
          "Quedan unas 1,5 h", "Faltam cerca de 1,5 h", "Environ 1,5 h restantes",
          "大约还需 1.5 小时", "大約還需 1.5 小時"}},
        {"press", [] { return msg::pressToSend(QStringLiteral("Ctrl+Enter")); },
         {"Press Ctrl+Enter to send", "Ctrl+Enter 버튼을 누르면 보냄",
          "Druk op Ctrl+Enter om te verzenden", "Zum Senden Ctrl+Enter drücken",
          "Pulsa Ctrl+Enter para enviar", "Pressione Ctrl+Enter para enviar",
          "Appuyez sur Ctrl+Enter pour envoyer", "按 Ctrl+Enter 发送", "按 Ctrl+Enter 傳送"}},
        {"quit", [] { return msg::quitApp(QStringLiteral("Velkarion")); },
         {"Quit Velkarion", "Velkarion 종료", "Stop Velkarion", "Velkarion beenden",
          "Salir de Velkarion", "Encerrar Velkarion", "Quitter Velkarion", "退出 Velkarion",
          "結束 Velkarion"}},
        {"hide", [] { return msg::hideApp(QStringLiteral("Velkarion")); },
         {"Hide Velkarion", "Velkarion 가리기", "Verberg Velkarion", "Velkarion ausblenden",
          "Ocultar Velkarion", "Ocultar Velkarion", "Masquer Velkarion", "隐藏 Velkarion",
          "隱藏 Velkarion"}},
        {"about", [] { return msg::aboutApp(QStringLiteral("Velkarion")); },
         {"About Velkarion", "Velkarion 정보", "Over Velkarion", "Über Velkarion",
          "Acerca de Velkarion", "Sobre Velkarion", "À propos de Velkarion", "关于 Velkarion",
          "關於 Velkarion"}},
        {"server", [] { return msg::serverDetail(QStringLiteral("ready")); },
         {"Server ready", "서버 ready", "Server ready", "Server ready", "Servidor ready",
          "Servidor ready", "Serveur ready", "服务器 ready", "伺服器 ready"}},
        {"failure", [] { return msg::startFailure(QStringLiteral("E"), QStringLiteral("/p/c.json")); },
         {"Velkarion could not start.\n\nE\n\nSettings: /p/c.json\nExisting settings have not been "
          "overwritten.",
          "Velkarion을 시작하지 못했습니다.\n\nE\n\n설정: /p/c.json\n기존 설정은 덮어쓰지 않았습니다.",
          "Velkarion kon niet starten.\n\nE\n\nInstellingen: /p/c.json\nBestaande instellingen zijn "
          "niet overschreven.",
          "Velkarion konnte nicht gestartet werden.\n\nE\n\nEinstellungen: /p/c.json\nVorhandene "
          "Einstellungen wurden nicht überschrieben.",
          "No se pudo iniciar Velkarion.\n\nE\n\nConfiguración: /p/c.json\nNo se ha sobrescrito la "
          "configuración existente.",
          "Não foi possível iniciar o Velkarion.\n\nE\n\nConfigurações: /p/c.json\nAs configurações "
          "existentes não foram sobrescritas.",
          "Impossible de démarrer Velkarion.\n\nE\n\nParamètres : /p/c.json\nLes paramètres "
          "existants n’ont pas été écrasés.",
          "无法启动 Velkarion。\n\nE\n\n设置：/p/c.json\n现有设置未被覆盖。",
          "無法啟動 Velkarion。\n\nE\n\n設定：/p/c.json\n現有設定未被覆寫。"}},
    };

    // The index i picks both the language and the column of expected, so the columns must follow
    // the table's order and the table may hold at most nine languages. A new language needs one
    // more string in each case and a larger array.
    for (std::size_t i = 0; i < uiLanguageTable().size(); ++i) {
        const QString code = uiLanguageTable()[i].code;
        // A code from the table must resolve to itself. The test stops on a mismatch, because the
        // comparisons below would then run in the wrong language.
        ASSERT_EQ(installUiLanguage(code), code);
        for (const ArgumentCase &c : cases)
            EXPECT_EQ(c.message(), QString::fromUtf8(c.expected[i]))
                << c.name << " in " << code.toStdString();
    }
}

TEST_F(MessagesTest, KoreanDownloadPromptsAndProductName)
{
    installUiLanguage(QStringLiteral("ko"));
    // The size arrives as finished text and goes in as given, so its number and unit do not follow
    // the language.
    EXPECT_EQ(msg::downloadRuntimePrompt(QStringLiteral("34.4 MB")),
              QStringLiteral("실행에 필요한 파일을 다운로드해 주세요.\n약 34.4 MB입니다."));
    EXPECT_EQ(msg::downloadModelsPrompt(QStringLiteral("5.1 GB")),
              QStringLiteral("누락된 AI 파일을 다운로드하면 인터넷 없이 번역·교정할 수 있어요.\n"
                             "약 5.1 GB이며, 중간에 멈춰도 이어받을 수 있어요."));
    EXPECT_EQ(QCoreApplication::translate(kCatalogContext, "Open Velkarion"),
              QStringLiteral("벨카리온 열기"));
    // Only "Open Velkarion" uses the Korean product name.
    EXPECT_EQ(QCoreApplication::translate(kCatalogContext, "Version 1.0.10.0"),
              QStringLiteral("버전 1.0.10.0"));
}

TEST_F(MessagesTest, EnglishPromptsKeepTheirArguments)
{
    // Installed explicitly because this test may run first or alone, with no earlier TearDown to
    // set English.
    installUiLanguage(QStringLiteral("en"));
    EXPECT_EQ(msg::downloadRuntimePrompt(QStringLiteral("34.4 MB")),
              QStringLiteral("Please download the files needed to run the app.\nAbout 34.4 MB."));
    EXPECT_EQ(msg::downloadModelsPrompt(QStringLiteral("5.1 GB")),
              QStringLiteral("Download the missing AI files to translate and edit offline.\n"
                             "About 5.1 GB—you can pause and resume anytime."));
    // An argument that looks like a marker is inserted as it is, not expanded again.
    EXPECT_EQ(msg::startFailure(QStringLiteral("bad %2"), QStringLiteral("/x")),
              QStringLiteral("Velkarion could not start.\n\nbad %2\n\nSettings: /x\nExisting "
                             "settings have not been overwritten."));
    // A whole number of hours keeps its decimal: 1.0 gives "1.0", not "1".
    EXPECT_EQ(msg::hoursLeft(1.0), QStringLiteral("about 1.0 hr left"));
}

TEST_F(MessagesTest, InstallingALanguageRetranslatesAndSetsTheLocale)
{
    installUiLanguage(QStringLiteral("en"));
    // Counts LanguageChange events. It only overrides a virtual function and has no signals or
    // slots, so it can stay a local class without Q_OBJECT.
    struct Watcher : QObject
    {
        int changes = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::LanguageChange)
                ++changes;
            // False lets the event go on to its receiver; true would swallow it.
            return false;
        }
    } watcher;
    // The filter has to be in place before the install, or an event sent during that call would be
    // missed. On the application object it sees events for other objects too.
    qApp->installEventFilter(&watcher);
    EXPECT_EQ(installUiLanguage(QStringLiteral("de-AT")), QStringLiteral("de"));
    // Runs the event loop until the count rises, so a posted event is caught as well as one sent
    // directly. The exact count is left open, since several objects may receive the event.
    EXPECT_TRUE(QTest::qWaitFor([&] { return watcher.changes > 0; }));
    qApp->removeEventFilter(&watcher);

    EXPECT_EQ(installedUiLanguage(), QStringLiteral("de"));
    // A default-constructed QLocale takes the process-wide default, so German here means the
    // install changed that default as well.
    EXPECT_EQ(QLocale().language(), QLocale::German);
    EXPECT_EQ(QCoreApplication::translate(kCatalogContext, "Cancel"), QStringLiteral("Abbrechen"));
    // A class of our own asks through its own context and still reads the catalog.
    EXPECT_EQ(QCoreApplication::translate("velkarion::ui::SomePage", "Cancel"),
              QStringLiteral("Abbrechen"));
    // The toolkit's contexts are not ours to answer; its own catalog answers them.
    EXPECT_EQ(QCoreApplication::translate("QLineEdit", "Cancel"), QStringLiteral("Cancel"));
    // translate returns the source text when no installed translator has an answer, as for
    // QLineEdit above. Under this context one of them does have a German text for the same word.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));
}
