#include "core/stack_trace.h"

#include <windows.h>

namespace velkarion::core {

QString currentStackTrace()
{
    void *frames[64];
    const USHORT count = ::RtlCaptureStackBackTrace(1, 64, frames, nullptr);
    QString text;
    for (USHORT i = 0; i < count; ++i) {
        if (i)
            text += QLatin1Char('\n');
        text += QStringLiteral("#%1 0x%2").arg(i).arg(quintptr(frames[i]), 0, 16);
    }
    return text;
}

} // namespace velkarion::core
