#pragma once

#include <QCoreApplication>
#include <QString>
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QToolButton;

namespace velkarion::pipeline {
struct LaneResult;
}

namespace velkarion::ui {

class CardFrame;

// One lane's card with the progress indicator, the thumbs and the footer under it. Shows what it
// is given; the page decides what is usable and what is selected.
class ResultCard final : public QWidget
{
    Q_DECLARE_TR_FUNCTIONS(velkarion::ui::ResultCard)
public:
    ResultCard(QString laneId, QWidget *parent);

    void retranslate();
    void display(const pipeline::LaneResult &lane, bool usable, bool same);

    QString laneId;
    CardFrame *frame;
    QLabel *notice;
    QLabel *missing;
    QLabel *strip;
    QPlainTextEdit *text;
    QProgressBar *progress;
    QLabel *footer;
    QToolButton *up;
    QToolButton *down;
    bool showing = false; // the card itself is writing the text, not the user
};

} // namespace velkarion::ui
