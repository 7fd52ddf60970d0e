#pragma once

#include "StreamBuffer.h"

#include <span>
#include <vector>

namespace velmora {

// One message of a phrase at its time, in 10 ms ticks from the start.
struct TimedMessage
{
    quint64 tick = 0;
    ShortMessage message;
};

// The messages of `loops` passes of a stream buffer, timed as the stream
// plays them: each pass starts right after the last event of the one before.
std::vector<TimedMessage> scheduleBuffer(std::span<const StreamEvent> buffer, quint32 loops);

} // namespace velmora
