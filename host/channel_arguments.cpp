#include "channel_arguments.h"

namespace velkarion::host {

bool pinArgument(const QVariant &argument)
{
    return argument.typeId() == QMetaType::Bool && argument.toBool();
}

std::optional<double> growAmount(const QVariant &argument)
{
    if (argument.typeId() != QMetaType::Double)
        return std::nullopt;
    return argument.toDouble();
}

std::vector<std::u16string> excludedApps(const QVariant &apps)
{
    std::vector<std::u16string> names;
    for (const QVariant &app : apps.toList()) {
        if (app.typeId() == QMetaType::QString)
            names.push_back(app.toString().toStdU16String());
    }
    return names;
}

PasteCall pasteCall(const QVariant &argument)
{
    const QVariantMap map = argument.toMap();
    PasteCall call;
    call.text = map.value(QStringLiteral("text")).toString().toStdU16String();
    const QVariant token = map.value(QStringLiteral("token"));
    if (token.typeId() == QMetaType::QString)
        call.token = token.toString().toStdString();
    return call;
}

HostReply pasteReply(PasteReply reply)
{
    switch (reply) {
    case PasteReply::Pasted:
        return HostReply::success(QStringLiteral("pasted"));
    case PasteReply::CopiedOnly:
        return HostReply::success(QStringLiteral("copied-only"));
    case PasteReply::Busy:
        return HostReply::error(QStringLiteral("busy"), QString::fromLatin1(kPasteBusy));
    case PasteReply::ClipboardBusy:
        return HostReply::error(QStringLiteral("clipboard"), QString::fromLatin1(kClipboardBusy));
    }
    return HostReply::success(QStringLiteral("copied-only"));
}

QVariantMap captureArgument(const CaptureCall &call)
{
    return {
        { QStringLiteral("app_id"), QString::fromStdU16String(call.appId) },
        { QStringLiteral("app_name"), QString::fromStdU16String(call.appName) },
        { QStringLiteral("title"), QString::fromStdU16String(call.title) },
        { QStringLiteral("text"), QString::fromStdU16String(call.text) },
        { QStringLiteral("source"), QString::fromStdString(call.source) },
        { QStringLiteral("token"), QString::fromStdString(call.token) },
        { QStringLiteral("truncated"), call.truncated },
    };
}

} // namespace velkarion::host
