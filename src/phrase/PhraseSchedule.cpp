/*
 * Flattens a stream buffer into messages at absolute ticks. Deltas accumulate across every pass,
 * so each pass begins after the previous one's last event. A loops value of 0 gives no messages.
 */
#include "PhraseSchedule.h"

namespace velmora {

std::vector<TimedMessage> scheduleBuffer(std::span<const StreamEvent> buffer, quint32 loops)
{
    std::vector<TimedMessage> messages;
    messages.reserve(buffer.size() * loops);
    quint64 tick = 0;
    for (quint32 pass = 0; pass < loops; ++pass) {
        for (const StreamEvent& e : buffer) {
            tick += e.delta;
            messages.push_back({tick, decodeShortMessage(e.event)});
        }
    }
    return messages;
}

} // namespace velmora
