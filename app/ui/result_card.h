#pragma once

#include <QCoreApplication>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <chrono>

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
    // The lane's name for screen readers, and in the footer when `shown`.
    void setLaneName(const QString &name, bool shown);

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

    // The least time between two showings of streamed text; benchmarks and tests shorten it.
    static inline std::chrono::milliseconds streamRefresh { 50 };

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The text field as tall as its text at its width: the page scrolls, not the card.
    void fitText();
    // Appends the streamed text received since the last showing.
    void flushStream();
    void appendToField(const QString &more);

    QTimer m_flush;
    QString m_pending;
    qsizetype m_received = -1; // how much of a streaming lane's text the field and m_pending hold
    QChar m_lastReceived;
    int m_flushInterval = int(streamRefresh.count());

    QString m_laneName;
    bool m_nameShown = false;
};

} // namespace velkarion::ui
