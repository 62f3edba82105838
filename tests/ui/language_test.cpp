/*
 * Drives a real shell window to its main page and its failure page and checks the Korean text on
 * both, then switches the language under the open main page and expects English.
 */
#include "l10n/catalog.h"
#include "ui/placeholder_main_page.h"
#include "ui/shell_window.h"
#include "ui/start_failure_page.h"

#include "test_support.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace velkarion;

namespace {

// Finds the hint by elimination: the first label that has text, has no object name and does not
// show the product name. Gives an empty string when none fits.
QString hintOf(QWidget *page)
{
    for (QLabel *label : page->findChildren<QLabel *>()) {
        if (label->objectName().isEmpty() && !label->text().isEmpty()
            && label->text() != QLatin1String("Velkarion"))
            return label->text();
    }
    return {};
}

class LanguageTest : public ::testing::Test
{
protected:
    // The installed language outlives a test, so English is put back for those that follow.
    void TearDown() override { l10n::installUiLanguage(QStringLiteral("en")); }
};

} // namespace

TEST_F(LanguageTest, WindowFollowsTheStartupLanguageAndRetranslatesLive)
{
    ui::ShellWindow window;
    window.show();
    window.showMain(QStringLiteral("ko_KR"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("벨카리온"));
    QWidget *page = window.currentPage();
    EXPECT_EQ(hintOf(page), QStringLiteral("결과가 여기에 표시돼요"));

    // Installing another language re-translates the open page without rebuilding it.
    l10n::installUiLanguage(QStringLiteral("en"));
    // Polls, since the new text may reach the page only once the event loop has run.
    EXPECT_TRUE(QTest::qWaitFor([&] { return hintOf(page) == QLatin1String("Result appears here"); }));
    EXPECT_EQ(window.currentPage(), page);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Velkarion"));
}

TEST_F(LanguageTest, StartFailureInTheUiLanguage)
{
    ui::ShellWindow window;
    window.showFailure(QStringLiteral("ko"), QStringLiteral("Boom"), std::nullopt);
    auto *page = qobject_cast<ui::StartFailurePage *>(window.currentPage());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->text(), QStringLiteral("Velkarion을 시작하지 못했습니다.\n\nBoom\n\n설정: "
                                           "(데이터 폴더를 찾을 수 없음)\n기존 설정은 덮어쓰지 "
                                           "않았습니다."));
}
