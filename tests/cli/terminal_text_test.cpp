#include "terminal_text.h"

#include <gtest/gtest.h>

using velkarion::cli::terminalSafe;

TEST(TerminalSafe, ShowsWhatCouldSteerTheTerminalAndKeepsTheRest)
{
    const struct
    {
        QString text;
        QString shown;
    } cases[] = {
        {QStringLiteral("line\n\tindented 한국어 ✓"), QStringLiteral("line\n\tindented 한국어 ✓")},
        {QStringLiteral("\x1b[2Jclear"), QStringLiteral("␛[2Jclear")},
        {QStringLiteral("bell\x07 cr\r nul") + QChar(0) + QChar(0x7F), QStringLiteral("bell␇ cr␍ nul␀␡")},
        {QStringLiteral("c1 ") + QChar(0x9B) + QStringLiteral("31m"), QStringLiteral("c1 <U+009B>31m")},
        {QChar(0x202E) + QStringLiteral("abc") + QChar(0x2066) + QChar(0x2069),
         QStringLiteral("<U+202E>abc<U+2066><U+2069>")},
        // Marks that only hint a direction stay, as do joiners.
        {QChar(0x200F) + QStringLiteral("a") + QChar(0x200D), QChar(0x200F) + QStringLiteral("a") + QChar(0x200D)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(terminalSafe(c.text), c.shown) << c.text.toStdString();
}
