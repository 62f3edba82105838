#include "core/channel_reply.h"

#include "core/latch.h"

#include <memory>
#include <optional>

namespace velkarion::core {

QCoro::Task<ChannelReply> awaitReply(std::function<void(ReplyFn reply)> send)
{
    // Shared with the reply function: a channel may answer after this call has been abandoned.
    struct Pending
    {
        Latch answered;
        std::optional<ChannelReply> reply;
    };
    auto pending = std::make_shared<Pending>();
    send([pending](const ChannelReply &reply) {
        if (pending->reply)
            return;
        pending->reply = reply;
        pending->answered.open();
    });
    co_await pending->answered.wait();
    co_return *pending->reply;
}

} // namespace velkarion::core
