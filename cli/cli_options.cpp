/*
 * Turns the command-line arguments into an Options value and holds the help text. The parser walks
 * the list once from left to right: the first word that is not an option names the command, later
 * words are gathered as text, and option values are checked as they are read. A wrong argument
 * ends the walk through fail, which throws, so a caller either gets an Options that passed these
 * checks or a UsageError with the message. Accepted languages and targets come from the pipeline's
 * own lists. Checks that need the preferences or the input text are made later, by the run.
 */
#include "cli_options.h"
#include "records_summary.h"

#include "pipeline/languages.h"
#include "pipeline/output_target.h"

#include <QCoreApplication>

namespace velkarion::cli {

namespace {

// Being noreturn and throwing, it lets callers go straight on after the check: the line after a
// fail is reached only with a valid value.
[[noreturn]] void fail(const QString &message)
{
    throw UsageError { message };
}

// The lower bound is checked here, for --tone and --timeout alike. toInt clears ok for text that
// is no whole number and for one too large for int, so "2.5" and "2147483648" are refused as "0"
// and "-3" are.
int positiveNumber(const QString &option, const QString &value)
{
    bool ok = false;
    const int number = value.toInt(&ok);
    if (!ok || number < 1)
        fail(QStringLiteral("%1 needs a positive whole number, not \"%2\"").arg(option, value));
    return number;
}

// Read from the pipeline's table, so that the check of --lang, its error message and the help text
// name the same codes.
QStringList languageCodes()
{
    QStringList codes;
    for (const pipeline::OutputLanguage &language : pipeline::outputLanguages())
        codes.append(language.code);
    return codes;
}

// The keys are made by targetKey, the spelling under which --target is compared.
QStringList targetKeys()
{
    QStringList keys;
    for (const pipeline::OutputTarget target : pipeline::outputTargets())
        keys.append(pipeline::targetKey(target));
    return keys;
}

} // namespace

// Options may stand before or after the command and between the words of the text. A repeated
// single-valued option keeps its last value, while --term and --note add up.
Options parseOptions(const QStringList &arguments)
{
    Options options;
    std::optional<Command> command;
    QStringList words;
    // Set by "--". From then on an argument beginning with a dash is a plain word: "rewrite -- -5
    // degrees" gives the text "-5 degrees".
    bool optionsEnded = false;

    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QString argument = arguments[i];
        // A lone "-" counts as a word and not as an option.
        if (optionsEnded || !argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("-")) {
            // Just the first word is matched against the command names, so "rewrite status report"
            // has the text "status report".
            if (!command) {
                if (argument == QLatin1String("rewrite"))
                    command = Command::Rewrite;
                else if (argument == QLatin1String("compose"))
                    command = Command::Compose;
                else if (argument == QLatin1String("status"))
                    command = Command::Status;
                else if (argument == QLatin1String("setup"))
                    command = Command::Setup;
                else if (argument == QLatin1String("records"))
                    command = Command::Records;
                else if (argument == QLatin1String("help"))
                    command = Command::Help;
                else
                    fail(QStringLiteral("unknown command \"%1\"").arg(argument));
            } else {
                words.append(argument);
            }
            continue;
        }
        if (argument == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        // Holds the value of the "--name=value" form. The argument is cut back to the bare name so
        // that the comparisons below serve both forms: "--lang=de" becomes "--lang" with the value
        // "de". The cut is at the first equals sign, so "--note=bank=river" keeps "bank=river" as
        // its value.
        std::optional<QString> inlineValue;
        if (const qsizetype equals = argument.indexOf(QLatin1Char('='));
            argument.startsWith(QLatin1String("--")) && equals > 0) {
            inlineValue = argument.mid(equals + 1);
            argument.truncate(equals);
        }
        // Matches an option without a value. "--json=1" is an error here instead of passing as an
        // unknown option or having its value dropped.
        const auto flag = [&](const char *name) {
            if (argument != QLatin1String(name))
                return false;
            if (inlineValue)
                fail(QStringLiteral("%1 takes no value").arg(argument));
            return true;
        };
        // Gives the inline value, or takes the next argument and moves the loop index past it, so
        // it must be called once per option. The next argument is taken whatever it looks like: in
        // "--request --json" the request is "--json".
        const auto value = [&]() -> QString {
            if (inlineValue)
                return *inlineValue;
            if (i + 1 >= arguments.size())
                fail(QStringLiteral("%1 needs a value").arg(argument));
            return arguments[++i];
        };

        // Help ends the parsing at once, so it needs no command, and arguments after it are not
        // checked. A mistake before it has already thrown.
        if (flag("--help") || flag("-h")) {
            options.command = Command::Help;
            return options;
        }
        if (flag("--json")) {
            options.json = true;
        } else if (flag("--no-stream")) {
            options.stream = false;
        } else if (argument == QLatin1String("--lang")) {
            const QString code = value();
            if (!languageCodes().contains(code))
                fail(QStringLiteral("unknown language \"%1\" (one of: %2)")
                         .arg(code, languageCodes().join(QStringLiteral(", "))));
            options.language = code;
        } else if (argument == QLatin1String("--tone")) {
            // The upper bound depends on the language, which may come from the preferences, so
            // runSession checks it.
            options.toneLevel = positiveNumber(argument, value());
        } else if (argument == QLatin1String("--target")) {
            const QString key = value();
            if (!targetKeys().contains(key))
                fail(QStringLiteral("unknown target \"%1\" (one of: %2)")
                         .arg(key, targetKeys().join(QLatin1Char('|'))));
            options.target = key;
        } else if (argument == QLatin1String("--term")) {
            // Trimmed before the test for duplicates, so "Qt" and " Qt " are kept as one term, in
            // the place of the first.
            const QString term = value().trimmed();
            if (term.isEmpty())
                fail(QStringLiteral("--term needs a term"));
            if (!options.terms.contains(term))
                options.terms.append(term);
        } else if (argument == QLatin1String("--note")) {
            // Split at the first equals sign, so a meaning may contain more of them: "x=a=b" is
            // the passage "x" with the meaning "a=b". An empty passage is allowed and an empty
            // meaning is not.
            const QString note = value();
            const qsizetype equals = note.indexOf(QLatin1Char('='));
            if (equals < 0 || note.mid(equals + 1).trimmed().isEmpty())
                fail(QStringLiteral("--note needs \"PASSAGE=MEANING\" or \"=MEANING\""));
            // The meaning is trimmed but the passage is kept exactly as given, because it is later
            // searched for in the input text character by character.
            options.notes.append({ note.left(equals), note.mid(equals + 1).trimmed() });
        } else if (argument == QLatin1String("--request")) {
            options.editingRequest = value();
        } else if (argument == QLatin1String("--format")) {
            const QString format = value();
            if (format != pipeline::kMarkdownFormat && format != pipeline::kTextFormat)
                fail(QStringLiteral("--format is md or text, not \"%1\"").arg(format));
            options.format = format;
        } else if (argument == QLatin1String("--timeout")) {
            options.timeoutSeconds = positiveNumber(argument, value());
        } else if (argument == QLatin1String("--since")) {
            const QString day = value();
            // parseDay gives an empty optional for text it does not accept; the original string is
            // kept for the message.
            options.since = parseDay(day);
            if (!options.since)
                fail(QStringLiteral("--since needs a date as YYYY-MM-DD, not \"%1\"").arg(day));
        } else {
            fail(QStringLiteral("unknown option \"%1\"").arg(argument));
        }
    }

    // Checked after the loop, since options may come before the command.
    if (!command)
        fail(QStringLiteral("a command is needed: rewrite, compose, status, setup or records"));
    options.command = *command;
    // The text stays absent when there are no words, which is different from an empty string:
    // absence tells the caller to read standard input.
    if (!words.isEmpty()) {
        if (options.command == Command::Status || options.command == Command::Help)
            fail(QStringLiteral("status takes no text"));
        if (options.command == Command::Setup)
            fail(QStringLiteral("setup takes no text"));
        if (options.command == Command::Records)
            fail(QStringLiteral("records takes no text"));
        // Words are joined with one space each, so unquoted text loses the spacing it had in the
        // shell, while one quoted argument keeps its own.
        options.text = words.join(QLatin1Char(' '));
    }
    return options;
}

// The list of languages is filled in when the text is asked for.
QString helpText()
{
    // arg replaces the marker %1, so a literal percent sign followed by a digit added to this text
    // would be taken for a marker too.
    return QStringLiteral(
R"(Usage: velkarion-cli COMMAND [OPTIONS] [TEXT]

Runs Velkarion's rewriting pipeline from a terminal, with the lanes, models and
preferences of the desktop application.

Commands:
  rewrite [TEXT]     rewrite, correct or translate TEXT (or standard input)
  compose [TEXT]     compose a message from a situation/intention in TEXT
                     (or standard input)
  status             lanes, their engines and server status; whether setup
                     is needed and how much it would download
  setup              download and install the model and the llama-server
                     runtime, as the window's first run does; Ctrl+C pauses
                     and the next run resumes
  records            what the request records (kept when config.json has
                     "record": true) say: requests, lanes, ups and downs
                     per model tag and prompt version; a table on a
                     terminal, JSON otherwise

Options:
  --lang CODE        output language: %1
  --tone N           tone level, 1 to the number of tones of the language
  --target T         slack|dm|email|pr_comment|plain|speaking
  --term TERM        a spelling to keep exactly (repeatable)
  --note "PASSAGE=MEANING"
                     what a passage of the text means (repeatable);
                     "=MEANING" is a note on the whole text
  --request TEXT     an editing request ("make it shorter")
  --format md|text   convert results for the target as Copy does; md keeps
                     Markdown (Slack markup for slack and dm), text gives plain text
  --json             print one JSON object: the request record and, per lane,
                     text, error, finish reason, truncated, missing terms,
                     timings, attempts, segments and corrections; for
                     records, the summary as JSON even on a terminal
  --no-stream        print only the final results
  --timeout SECONDS  give up after this many seconds
  --since DATE       records: count requests from DATE (YYYY-MM-DD, UTC) on
  --help             this text

Language, tone and target default to the last ones chosen in the window; the
options change them for this run only (preferences.json is never written).

Local model servers that are not running are started for the run (progress on
standard error) and stopped at the end; a server that is already running, for
example the window's, is used and left running.

With one lane the result is printed as plain text; with several, as labelled
blocks in display order ("Model 1", "Model 2"… when blind is on). Text streams
to standard output as it arrives; the final text of each lane is the cleaned,
converted result. Errors go to standard error.

Exit status:
  0    success (at least one lane produced a result)
  1    every lane failed
  2    usage error
  3    configuration or start-up error
  130  interrupted (Ctrl+C); the request is cancelled and the servers this run
       started are stopped; setup pauses and keeps what it downloaded

For setup: 0 when everything is installed, 1 when it failed (the reason on
standard error), 130 when paused with Ctrl+C.

Lanes are used as config.json lists them; a lane of a catalog model whose file
is in the model storage ($VELKARION_MODEL_HOME, else the per-user folder) uses
that file.

The data folder is $VELKARION_HOME when set, else the application's own.
)")
        .arg(languageCodes().join(QStringLiteral(", ")));
}

} // namespace velkarion::cli
