#include "ui/card_frame.h"
#include "ui/system_color_scheme.h"
#include "ui/theme.h"
#include "ui/theme_controller.h"

#include "test_support.h"

#include <QApplication>
#include <QDir>
#include <QGlyphRun>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRawFont>
#include <QSignalSpy>
#include <QTest>
#include <QTextLayout>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace velkarion;
using namespace velkarion::ui;

namespace {

const QString kKorean = QStringLiteral("벨카리온 열기 · 결과가 여기에 표시됩니다");
const QString kSimplified = QStringLiteral("简体中文 · 结果将显示在这里");
const QString kTraditional = QStringLiteral("繁體中文 · 結果會顯示在這裡");

QPushButton *chip(const QString &text, bool selected, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setCheckable(true);
    button->setChecked(selected);
    button->setFocusPolicy(Qt::NoFocus);
    setRole(button, role::kChip);
    return button;
}

// A sample of the themed controls the screens are built from.
struct Sample
{
    QWidget root;
    QPushButton *selectedChip = nullptr;
    QPushButton *plainChip = nullptr;
    QPushButton *filled = nullptr;
    CardFrame *selectedCard = nullptr;
    CardFrame *card = nullptr;
    QLabel *korean = nullptr;
    QLabel *chinese = nullptr;

    Sample()
    {
        root.resize(560, 430);
        auto *layout = new QVBoxLayout(&root);
        layout->setContentsMargins(20, 16, 20, 16);
        layout->setSpacing(10);

        auto *title = new QHBoxLayout;
        auto *mark = new QLabel(&root);
        mark->setPixmap(productMarkPixmap(24));
        auto *name = new QLabel(QStringLiteral("Velkarion"), &root);
        setRole(name, role::kSecondary);
        title->addWidget(mark);
        title->addWidget(name);
        title->addStretch();
        layout->addLayout(title);

        auto *chips = new QHBoxLayout;
        selectedChip = chip(QStringLiteral("English"), true, &root);
        plainChip = chip(QStringLiteral("한국어"), false, &root);
        chips->addWidget(selectedChip);
        chips->addWidget(plainChip);
        chips->addWidget(chip(QStringLiteral("简体中文"), false, &root));
        chips->addWidget(chip(QStringLiteral("繁體中文"), false, &root));
        chips->addStretch();
        layout->addLayout(chips);

        auto *field = new QLineEdit(kKorean, &root);
        field->setSelection(0, 4);
        layout->addWidget(field);

        auto *actions = new QHBoxLayout;
        filled = new QPushButton(QStringLiteral("Run  Ctrl+R"), &root);
        setRole(filled, role::kFilled);
        auto *text = new QPushButton(QStringLiteral("Copy only"), &root);
        setRole(text, role::kText);
        auto *disabled = new QPushButton(QStringLiteral("Replace"), &root);
        setRole(disabled, role::kText);
        disabled->setEnabled(false);
        actions->addWidget(filled);
        actions->addWidget(text);
        actions->addWidget(disabled);
        actions->addStretch();
        layout->addLayout(actions);

        auto *cards = new QHBoxLayout;
        selectedCard = new CardFrame(&root);
        selectedCard->setSelected(true);
        korean = new QLabel(kKorean, selectedCard);
        korean->setWordWrap(true);
        (new QVBoxLayout(selectedCard))->addWidget(korean);
        card = new CardFrame(&root);
        chinese = new QLabel(kSimplified + u'\n' + kTraditional, card);
        chinese->setWordWrap(true);
        (new QVBoxLayout(card))->addWidget(chinese);
        cards->addWidget(selectedCard);
        cards->addWidget(card);
        layout->addLayout(cards, 1);

        auto *strip = new QLabel(QStringLiteral("Output was cut off; review before use"), &root);
        setRole(strip, role::kErrorStrip);
        layout->addWidget(strip);
        auto *error = new QLabel(QStringLiteral("Another program is using that shortcut"), &root);
        setRole(error, role::kError);
        layout->addWidget(error);
    }

    QColor pixel(const QImage &image, QWidget *widget, QPoint at) const
    {
        const QPoint p = widget->mapTo(&root, at) * image.devicePixelRatio();
        return image.pixelColor(p);
    }
};

QString screenshotDir()
{
    const QString dir = qEnvironmentVariable("VELKARION_SCREENSHOT_DIR");
    QDir().mkpath(dir);
    return dir;
}

// Every character of `text` is drawn from a real glyph of a CJK font, not a fallback box.
void expectRealGlyphs(const QString &text, const QFont &font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    int glyphs = 0;
    for (const QGlyphRun &run : layout.glyphRuns()) {
        const QRawFont raw = run.rawFont();
        for (quint32 index : run.glyphIndexes()) {
            EXPECT_NE(index, 0u) << "missing glyph in " << raw.familyName().toStdString();
            ++glyphs;
        }
        bool hasCjk = false;
        for (QChar c : text) {
            if (c.unicode() >= 0x3000 && raw.supportsCharacter(c))
                hasCjk = true;
        }
        if (hasCjk) {
            EXPECT_TRUE(raw.familyName().contains(QLatin1String("CJK")))
                << raw.familyName().toStdString();
        }
    }
    EXPECT_GE(glyphs, text.size() - text.count(u' '));
}

} // namespace

TEST(ThemeScreenshots, LightAndDarkSamples)
{
    ThemeController controller(new SystemColorScheme(QStringLiteral("no-such-connection"), nullptr));
    Sample sample;
    sample.root.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sample.root));

    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        controller.setMode(dark ? ThemeMode::Dark : ThemeMode::Light);
        if (controller.runningTransitions() > 0) {
            QSignalSpy finished(&controller, &ThemeController::transitionFinished);
            ASSERT_TRUE(finished.wait(2000));
        }
        const ColorScheme &scheme = dark ? darkScheme() : lightScheme();
        const StateColors &states = Theme::forDark(dark).states();
        const QImage image = sample.root.grab().toImage();
        const QString path = screenshotDir()
            + (dark ? QStringLiteral("/theme-dark.png") : QStringLiteral("/theme-light.png"));
        ASSERT_TRUE(image.save(path)) << path.toStdString();

        const auto inside = [](QWidget *w) { return QPoint(3, w->height() / 2); };
        EXPECT_EQ(sample.pixel(image, sample.selectedChip, inside(sample.selectedChip)),
                  states.selectedChipFill);
        EXPECT_EQ(sample.pixel(image, sample.plainChip, inside(sample.plainChip)),
                  states.unselectedChipFill);
        EXPECT_EQ(sample.pixel(image, sample.filled, QPoint(sample.filled->width() / 2, 3)),
                  scheme.primary);
        EXPECT_EQ(sample.pixel(image, &sample.root, QPoint(2, 2)), scheme.surface);
        // Card borders: the accent on the plain card, the primary colour on the selected one.
        EXPECT_EQ(sample.pixel(image, sample.card, QPoint(sample.card->width() / 2, 0)),
                  scheme.cardAccent);
        EXPECT_EQ(sample.pixel(image, sample.selectedCard,
                               QPoint(sample.selectedCard->width() / 2, 0)),
                  scheme.primary);
    }

    expectRealGlyphs(kKorean, sample.korean->font());
    expectRealGlyphs(kSimplified, sample.chinese->font());
    expectRealGlyphs(kTraditional, sample.chinese->font());
}
