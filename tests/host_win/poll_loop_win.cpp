// The polling timers as the Windows host runs them: timers 7102 and 7104 of a window, whose
// WM_TIMER messages the message loop hands to the machine.
#include "poll_loop.h"
#include "window_class.h"

#include "win/desktop_access_win.h"

#include <algorithm>

namespace velkarion::test {

namespace {

const wchar_t kClass[] = L"VelkarionPollLoop";

LRESULT CALLBACK pollProc(HWND window, UINT message, WPARAM w, LPARAM l)
{
    auto *machine = reinterpret_cast<host::CapturePaste *>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (machine && host::win::handleTimer(*machine, message, w))
        return 0;
    return DefWindowProcW(window, message, w, l);
}

} // namespace

struct PollLoop::Impl
{
    HWND window = nullptr;
};

PollLoop::PollLoop()
    : m_impl(std::make_unique<Impl>())
{
    test::registerWindowClass(kClass, pollProc);
    m_impl->window = CreateWindowExW(0, kClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                     GetModuleHandleW(nullptr), nullptr);
}

PollLoop::~PollLoop()
{
    DestroyWindow(m_impl->window);
}

void PollLoop::setTimer(host::PollTimer timer, bool run, std::chrono::milliseconds interval)
{
    host::win::windowHooks(m_impl->window, interval).setTimer(timer, run);
}

void PollLoop::setMachine(host::CapturePaste *machine)
{
    SetWindowLongPtrW(m_impl->window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(machine));
}

bool PollLoop::runUntil(const std::function<bool()> &done, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (done())
            return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        // Woken by the next message (a timer tick); state other threads change is looked at
        // at least this often.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(std::min<long long>(left.count(), 10)),
                                  QS_ALLINPUT);
    }
}

} // namespace velkarion::test
