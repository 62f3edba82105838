#include "copyright_file.h"

#include <QMap>
#include <QRegularExpression>

namespace {

// One paragraph of a machine-readable copyright file: field name -> value, continuation lines
// joined with "\n" (the first line is the field's own line, possibly empty).
using Paragraph = QMap<QString, QString>;

QList<Paragraph> copyrightParagraphs(const QString &copyright)
{
    static const QRegularExpression blank(QStringLiteral("\n[ \t]*\n"));
    static const QRegularExpression fieldLine(QStringLiteral("^([!-9;-~]+):(.*)$"));
    QList<Paragraph> paragraphs;
    for (const QString &text : copyright.split(blank, Qt::SkipEmptyParts)) {
        Paragraph paragraph;
        QString field;
        for (const QString &line : text.split(QLatin1Char('\n'))) {
            if (!line.isEmpty() && (line.front() == QLatin1Char(' ') || line.front() == QLatin1Char('\t'))) {
                if (!field.isEmpty())
                    paragraph[field] += QLatin1Char('\n') + line.trimmed();
                continue;
            }
            const QRegularExpressionMatch match = fieldLine.match(line);
            field = match.hasMatch() ? match.captured(1) : QString();
            if (!field.isEmpty())
                paragraph.insert(field, match.captured(2).trimmed());
        }
        if (!paragraph.isEmpty())
            paragraphs << paragraph;
    }
    return paragraphs;
}

// A License field's short name: its first line.
QString licenseName(const Paragraph &paragraph)
{
    return paragraph.value(QStringLiteral("License")).section(QLatin1Char('\n'), 0, 0).trimmed();
}

} // namespace

QString copyrightLicense(const QString &copyright)
{
    const QList<Paragraph> paragraphs = copyrightParagraphs(copyright);
    for (const Paragraph &paragraph : paragraphs) {
        const QStringList patterns = paragraph.value(QStringLiteral("Files")).split(QRegularExpression(QStringLiteral("\\s+")),
                                                                                    Qt::SkipEmptyParts);
        if (patterns.contains(QStringLiteral("*")) && !licenseName(paragraph).isEmpty())
            return licenseName(paragraph);
    }
    for (const Paragraph &paragraph : paragraphs)
        if (!licenseName(paragraph).isEmpty())
            return licenseName(paragraph);
    return {};
}

