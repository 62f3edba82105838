#pragma once

#include <QCoreApplication>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <optional>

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

    // The text the field stands for, exactly: long lines are shown as several blocks, which
    // are not line breaks of the text. An edit of the field is read back through this.
    QString shownText() const;
    // Whether the field is still taking in or laying out part of its text.
    bool settling() const;

    // The least time between two showings of streamed text; benchmarks and tests shorten it.
    static inline std::chrono::milliseconds streamRefresh { 50 };
    // A line longer than this (UTF-16 code units) is shown as blocks of at most this length, so
    // that no single layout grows with the text.
    static constexpr qsizetype kDisplayLineLength = 8192;
    // The most text the field takes in, or lays out, in one turn of the event loop; the rest
    // follows in later turns, so the window stays free for input and quitting.
    static constexpr qsizetype kTurnLength = 32768;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The text field as tall as its text at its width: the page scrolls, not the card.
    void fitText();
    // Appends the text received since the last showing, at most kTurnLength of it.
    void flushStream();
    void appendToField(QStringView more);
    void appendLinePart(QStringView part);
    void updateReadOnly();

    QTimer m_flush;
    QTimer m_fit; // lays out the rest of a long text, a part per turn
    // Received, not yet in the field, from m_pendingFrom on (taking a part from the front must
    // not move the rest); the field is read-only until it is all in.
    QString m_pending;
    qsizetype m_pendingFrom = 0;
    QStringView pending() const { return QStringView(m_pending).mid(m_pendingFrom); }
    void addPending(QStringView more);
    // Takes in what a streaming lane's text gained since the last showing.
    void takeGrowth(const QString &shown);
    // What the rest of the card was last shown for.
    struct Showing
    {
        bool done = false;
        bool usable = false;
        bool same = false;
        QString rating;
        bool termsMissing = false;
        bool cutOff = false;
        bool operator==(const Showing &) const = default;
    };
    std::optional<Showing> m_showing;
    qsizetype m_received = -1; // how much of a streaming lane's text the field and m_pending hold
    QChar m_lastReceived;
    int m_flushInterval = int(streamRefresh.count());
    bool m_editable = false;
    bool m_fitting = false; // part of the text still waits for its layout
    bool m_settingHeight = false;

    QString m_laneName;
    bool m_nameShown = false;
};

} // namespace velkarion::ui
