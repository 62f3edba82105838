#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace velkarion::cli {

// Exit statuses of velkarion-cli.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitAllLanesFailed = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitSetup = 3;
inline constexpr int kExitInterrupted = 130;

enum class Command { Rewrite, Compose, Status, Setup, Records, Help };

// One note given as "PASSAGE=MEANING"; an empty passage means the whole text.
struct NoteOption
{
    QString passage;
    QString meaning;
};

struct Options
{
    Command command = Command::Help;
    std::optional<QString> text; // absent: read standard input
    std::optional<QString> language;
    std::optional<int> toneLevel;
    std::optional<QString> target;
    QStringList terms;
    QList<NoteOption> notes;
    QString editingRequest;
    std::optional<QString> format;
    bool json = false;
    bool stream = true;
    std::optional<int> timeoutSeconds;
    std::optional<QDate> since; // records: the first day (UTC) counted
};

// Throws UsageError.
Options parseOptions(const QStringList &arguments);

struct UsageError
{
    QString message;
};

QString helpText();

} // namespace velkarion::cli
