#pragma once

#include "MidiOutput.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

namespace velmora {

// An output that keeps every message with the steady-clock time it was sent,
// for tests and benchmarks. It can be told to refuse opening, which stands in
// for a device that another program holds or that has been unplugged.
class RecordingMidiOutput : public MidiOutput
{
public:
    struct Message
    {
        std::chrono::steady_clock::time_point time; // when it was sent
        std::vector<std::uint8_t> bytes;
        // The time it was due at, when the sender told one.
        std::optional<std::chrono::steady_clock::time_point> due;
    };

    explicit RecordingMidiOutput(QString name = QStringLiteral("Recording Output"));

    QString name() const override { return m_name; }

    std::vector<Message> messages() const;
    std::size_t messageCount() const;
    void clear();

    // A refused open reports `refusal` as its fault, standing in for the
    // causes of a real output.
    void setAvailable(bool available, OutputFault refusal = OutputFault::Unavailable)
    {
        m_refusal = refusal;
        m_available = available;
    }
    // How often the device has been opened, counting refused attempts.
    int openAttempts() const { return m_openAttempts; }

protected:
    bool openDevice() override;
    OutputFault openFault() const override { return m_refusal; }
    void sendMessage(std::span<const std::uint8_t> message) override;
    void sendMessageAt(std::span<const std::uint8_t> message, TimePoint due) override;

private:
    QString m_name;
    std::atomic<bool> m_available{true};
    std::atomic<OutputFault> m_refusal{OutputFault::Unavailable};
    std::atomic<int> m_openAttempts{0};
    mutable std::mutex m_recordMutex;
    std::vector<Message> m_messages;
};

} // namespace velmora
