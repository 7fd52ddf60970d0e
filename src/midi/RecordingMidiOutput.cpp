/*
 * Keeps every message sent through this output in one list guarded by a mutex. Each entry is
 * stamped with the steady-clock time taken before the lock, and with its due time when
 * sendMessageAt was used. messages, messageCount and clear read or empty the list under the same
 * mutex, so one thread can inspect it while another sends.
 */
#include "RecordingMidiOutput.h"

namespace velmora {

RecordingMidiOutput::RecordingMidiOutput(QString name) : m_name(std::move(name)) {}

bool RecordingMidiOutput::openDevice()
{
    // Counted before the availability check, so refused opens are counted too.
    ++m_openAttempts;
    return m_available;
}

void RecordingMidiOutput::sendMessage(std::span<const std::uint8_t> message)
{
    // Take the time first so that the lock does not show up in the timing.
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(m_recordMutex);
    m_messages.push_back({now, {message.begin(), message.end()}, std::nullopt});
}

void RecordingMidiOutput::sendMessageAt(std::span<const std::uint8_t> message, TimePoint due)
{
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(m_recordMutex);
    m_messages.push_back({now, {message.begin(), message.end()}, due});
}

std::vector<RecordingMidiOutput::Message> RecordingMidiOutput::messages() const
{
    std::lock_guard lock(m_recordMutex);
    return m_messages;
}

std::size_t RecordingMidiOutput::messageCount() const
{
    std::lock_guard lock(m_recordMutex);
    return m_messages.size();
}

void RecordingMidiOutput::clear()
{
    std::lock_guard lock(m_recordMutex);
    m_messages.clear();
}

} // namespace velmora
