#pragma once

#include "core/channel_reply.h"

namespace velkarion::host {

// The host answers the application with the channel's one reply type.
using HostReply = core::ChannelReply;
using core::ReplyFn;

} // namespace velkarion::host
