#pragma once

#include <windows.h>

namespace velkarion::test {

// Registers a plain window class for this process's windows; a class already registered stays.
inline void registerWindowClass(const wchar_t *name, WNDPROC procedure)
{
    WNDCLASSW windowClass {};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = name;
    RegisterClassW(&windowClass);
}

} // namespace velkarion::test
