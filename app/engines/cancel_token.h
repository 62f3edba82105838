#pragma once

#include "core/errors.h"

#include <QtGlobal>

#include <functional>
#include <memory>

namespace velkarion::engines {

// The error of a cancelled request; its text is "cancelled", which callers compare against.
class CancelledError final : public core::UserError
{
public:
    CancelledError();
};

// One request's cancellation, shared by the caller and every engine call it makes. Copies share
// the same state. Cancelling runs the registered callbacks once, in registration order.
// UI thread only.
class CancelToken final
{
public:
    using CallbackId = quint64;

    CancelToken();

    bool isCancelled() const;
    void cancel() const;
    // Runs `callback` at once when already cancelled (and returns 0), else keeps it until cancel.
    CallbackId onCancel(std::function<void()> callback) const;
    void removeCallback(CallbackId id) const;
    void throwIfCancelled() const;

private:
    struct State;
    std::shared_ptr<State> d;
};

} // namespace velkarion::engines
