#include "desktop_access_x11.h"

#include "x_display.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>

#include <xcb/xcb.h>

namespace velkarion::host::x11 {

DesktopAccessX11::DesktopAccessX11()
    : m_display(std::make_unique<XDisplay>())
{
}

DesktopAccessX11::~DesktopAccessX11() = default;

bool DesktopAccessX11::isUsable() const
{
    return m_display->isOpen();
}

WindowId DesktopAccessX11::foregroundWindow()
{
    return m_display->activeWindow();
}

bool DesktopAccessX11::windowExists(WindowId window)
{
    return m_display->windowExists(window);
}

std::u16string DesktopAccessX11::executablePath(WindowId window)
{
    const qint64 pid = m_display->windowPid(window);
    if (pid <= 0)
        return {};
    return QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid)).toStdU16String();
}

std::u16string DesktopAccessX11::windowTitle(WindowId window)
{
    return m_display->windowTitle(window).toStdU16String();
}

bool DesktopAccessX11::modifierHeld()
{
    return m_display->modifierHeld();
}

void DesktopAccessX11::activate(WindowId window)
{
    m_display->activate(window);
}

bool DesktopAccessX11::writeClipboard(const std::u16string &text)
{
    QGuiApplication::clipboard()->setText(QString::fromStdU16String(text), QClipboard::Clipboard);
    // The toolkit believes it owns the clipboard even when the server refused it (another
    // client took it later than the toolkit's last event time); only the server knows. A window
    // whose id lies in the toolkit connection's id range is ours.
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return false;
    const xcb_setup_t *setup = xcb_get_setup(x11->connection());
    const quint32 owner = m_display->clipboardOwner();
    return owner != 0 && (owner & ~setup->resource_id_mask) == setup->resource_id_base;
}

std::optional<std::u16string> DesktopAccessX11::clipboardText()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!data || !data->hasText())
        return std::nullopt;
    return data->text().toStdU16String();
}

std::uint64_t DesktopAccessX11::clipboardStamp()
{
    return m_display->clipboardOwner();
}

} // namespace velkarion::host::x11
