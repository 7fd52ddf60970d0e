/*
 * Serialises every backend call behind one mutex, counts open and close calls so the device closes
 * only when the count returns to zero, and records each note on, note off, all-notes message and
 * sustain change it passes on. allNotesOff() uses that record to send note offs and pedal releases
 * only where needed, then clears it.
 */
#include "MidiOutput.h"

namespace velmora {

bool MidiOutput::open()
{
    std::lock_guard lock(m_mutex);
    // Counted before openDevice(), so a failed open is still balanced by the caller's close().
    ++m_openCount;
    const bool opened = openDevice();
    m_fault = opened ? OutputFault::None : openFault();
    return opened;
}

void MidiOutput::close()
{
    std::lock_guard lock(m_mutex);
    // An unmatched close() does nothing, so the count never goes below zero.
    if (m_openCount == 0) return;
    if (--m_openCount == 0) closeDevice();
}

int MidiOutput::openCount() const
{
    std::lock_guard lock(m_mutex);
    return m_openCount;
}

void MidiOutput::send(std::span<const std::uint8_t> message)
{
    // track() reads message[0], so an empty message is dropped before it gets there.
    if (message.empty()) return;
    std::lock_guard lock(m_mutex);
    track(message);
    sendMessage(message);
}

void MidiOutput::send(std::span<const std::uint8_t> message, TimePoint due)
{
    if (message.empty()) return;
    std::lock_guard lock(m_mutex);
    track(message);
    sendMessageAt(message, due);
}

// Outputs without their own timeline ignore the due time and send at once.
void MidiOutput::sendMessageAt(std::span<const std::uint8_t> message, TimePoint)
{
    sendMessage(message);
}

void MidiOutput::track(std::span<const std::uint8_t> message)
{
    const std::uint8_t status = message[0];
    const int channel = status & 0x0F;
    switch (status & 0xF0) {
    case 0x80:
        if (message.size() >= 2) m_sounding[channel].reset(message[1] & 0x7F);
        break;
    case 0x90:
        // A note on with velocity 0 clears the key. For example, 0x93 60 0 clears key 60 on
        // channel 3.
        if (message.size() >= 3) m_sounding[channel].set(message[1] & 0x7F, message[2] != 0);
        break;
    // Controller 64 at 64 or above counts as held. Controllers 120 and 123 clear the channel's
    // keys.
    case 0xB0:
        if (message.size() >= 3 && message[1] == 64)
            m_sustained.set(channel, message[2] >= 64);
        else if (message.size() >= 2 && (message[1] == 120 || message[1] == 123))
            m_sounding[channel].reset();
        break;
    default:
        break;
    }
}

void MidiOutput::allNotesOff()
{
    std::lock_guard lock(m_mutex);
    silence([this](std::span<const std::uint8_t> m) { sendMessage(m); });
}

void MidiOutput::allNotesOff(TimePoint due)
{
    std::lock_guard lock(m_mutex);
    silence([this, due](std::span<const std::uint8_t> m) { sendMessageAt(m, due); });
}

template <typename Send> void MidiOutput::silence(Send send)
{
    for (int channel = 0; channel < 16; ++channel) {
        const auto status = static_cast<std::uint8_t>(0x90 | channel);
        for (int key = 0; key < 128; ++key) {
            if (!m_sounding[channel].test(key)) continue;
            // A note on with velocity 0 serves as the note off.
            const std::array<std::uint8_t, 3> off{status, static_cast<std::uint8_t>(key), 0};
            send(off);
        }
        m_sounding[channel].reset();
        if (m_sustained.test(channel)) {
            const std::array<std::uint8_t, 3> pedal{static_cast<std::uint8_t>(0xB0 | channel), 64,
                                                    0};
            send(pedal);
            m_sustained.reset(channel);
        }
    }
}

} // namespace velmora
