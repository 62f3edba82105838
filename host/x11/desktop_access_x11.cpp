#include "desktop_access_x11.h"

#include "x_display.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>

#include <xcb/xcb.h>

#include <cstdlib>
#include <unistd.h>

namespace velkarion::host::x11 {

namespace {

// The target of a /proc link as the kernel gives it, " (deleted)" included.
QString linkTarget(const QString &path)
{
    QByteArray target(4096, Qt::Uninitialized);
    const ssize_t length = ::readlink(QFile::encodeName(path).constData(), target.data(), target.size());
    if (length <= 0 || length >= target.size())
        return {};
    target.truncate(length);
    return QFile::decodeName(target);
}

std::string fileText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(64 * 1024).toStdString();
}

// WM_CLASS: the instance name, then the class name, each ending in a zero byte.
std::vector<std::u16string> windowClasses(xcb_connection_t *connection, WindowId window)
{
    std::vector<std::u16string> names;
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, xcb_window_t(window), XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256),
        nullptr);
    if (reply && reply->type == XCB_ATOM_STRING && reply->format == 8) {
        const QByteArray value(static_cast<const char *>(xcb_get_property_value(reply)),
                               xcb_get_property_value_length(reply));
        for (const QByteArray &part : value.split('\0')) {
            if (!part.isEmpty() && names.size() < 2)
                names.push_back(QString::fromLatin1(part).toStdU16String());
        }
    }
    std::free(reply);
    return names;
}

} // namespace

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

ProgramIdentity DesktopAccessX11::programIdentity(WindowId window)
{
    ProgramIdentity program;
    if (window == 0)
        return program;
    program.windowClasses = windowClasses(m_display->connection(), window);
    const qint64 pid = m_display->windowPid(window);
    if (pid <= 0)
        return program;
    program.processId = pid;
    const QString proc = QStringLiteral("/proc/%1/").arg(pid);
    program.path = linkTarget(proc + QStringLiteral("exe")).toStdU16String();
    // Inside a sandbox the program file says little; the sandbox names the application.
    program.flatpakId = flatpakIdFromInfo(fileText(proc + QStringLiteral("root/.flatpak-info")));
    if (program.flatpakId.empty())
        program.flatpakId = flatpakIdFromCgroup(fileText(proc + QStringLiteral("cgroup")));
    return program;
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
