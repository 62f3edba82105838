#pragma once

#include <chrono>

namespace velkarion::host {

// Every wait of the desktop host, in one place so tests can shorten them.
struct HostTimings
{
    // How long the worker may take to read the focused field after the shortcut.
    std::chrono::milliseconds captureDeadline { 3000 };
    // How long a paste may wait for the source window to come forward with no modifier held.
    std::chrono::milliseconds pasteDeadline { 1000 };
    // How long the worker may then take to check the field and send the keys: room for the
    // check to be asked again after an application that has just been brought back let one
    // accessibility call run out of time.
    std::chrono::milliseconds pasteCheck { 2000 };
    // How often the UI thread looks for the worker's results.
    std::chrono::milliseconds poll { 20 };
    // How long quitting waits for the capture worker; a worker stuck in a call to a hung
    // application is then left behind to finish on its own.
    std::chrono::milliseconds workerStop { 100 };
    // The longest the accessibility layer waits for one answer from an application.
    std::chrono::milliseconds accessibilityCall { 500 };
    // How long before the capture's deadline a search for the focused element gives up, so
    // that the worker's answer still arrives in time.
    std::chrono::milliseconds searchMargin { 200 };
    // The longest search of an application's tree for its focused element when no focus event
    // named it (an application that had its focus before the host started).
    std::chrono::milliseconds focusSearch { 1000 };
    // How long a capture that finds no focused element waits for the application to focus one
    // again: some toolkits unfocus their field while the shortcut's keys are held.
    std::chrono::milliseconds focusReturn { 500 };
    // ...but only this long after the shortcut's keys are up, looked at this often.
    std::chrono::milliseconds focusAfterKeysUp { 60 };
    std::chrono::milliseconds keysUpCheck { 10 };
    // How often a paste asks the field again while it does not yet show what was captured.
    std::chrono::milliseconds pasteRecheck { 20 };
    // How long a second instance waits for the first one to answer.
    std::chrono::milliseconds instanceAnswer { 5000 };
};

} // namespace velkarion::host
