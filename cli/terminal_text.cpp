#include "terminal_text.h"

namespace velkarion::cli {

namespace {

bool isBidiControl(char16_t c)
{
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

} // namespace

QString terminalSafe(const QString &text)
{
    QString shown;
    shown.reserve(text.size());
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c == u'\n' || c == u'\t') {
            shown += qc;
        } else if (c < 0x20) {
            shown += QChar(char16_t(0x2400 + c)); // the control pictures: ␛ for escape
        } else if (c == 0x7F) {
            shown += QChar(char16_t(0x2421));
        } else if ((c >= 0x80 && c <= 0x9F) || isBidiControl(c)) {
            shown += QStringLiteral("<U+%1>").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
        } else {
            shown += qc;
        }
    }
    return shown;
}

} // namespace velkarion::cli
