#include "engines/cancel_token.h"

#include <utility>
#include <vector>

namespace velkarion::engines {

CancelledError::CancelledError()
    : UserError(QStringLiteral("cancelled"))
{
}

struct CancelToken::State
{
    bool cancelled = false;
    CallbackId nextId = 1;
    std::vector<std::pair<CallbackId, std::function<void()>>> callbacks;
};

CancelToken::CancelToken()
    : d(std::make_shared<State>())
{
}

bool CancelToken::isCancelled() const { return d->cancelled; }

void CancelToken::cancel() const
{
    if (d->cancelled)
        return;
    d->cancelled = true;
    // A callback may register or remove others; it runs over a copy.
    const auto callbacks = std::exchange(d->callbacks, {});
    for (const auto &[id, callback] : callbacks)
        callback();
}

CancelToken::CallbackId CancelToken::onCancel(std::function<void()> callback) const
{
    if (d->cancelled) {
        callback();
        return 0;
    }
    const CallbackId id = d->nextId++;
    d->callbacks.emplace_back(id, std::move(callback));
    return id;
}

void CancelToken::removeCallback(CallbackId id) const
{
    std::erase_if(d->callbacks, [id](const auto &entry) { return entry.first == id; });
}

void CancelToken::throwIfCancelled() const
{
    if (d->cancelled)
        throw CancelledError();
}

} // namespace velkarion::engines
