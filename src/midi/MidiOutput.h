#pragma once

#include <QString>

#include <array>
#include <atomic>
#include <bitset>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <span>

namespace velmora {

// Why an output gives no sound.
enum class OutputFault
{
    None,          // it opened
    Unavailable,   // it could not be opened (held by another program, unplugged)
    NoAudioDevice, // a synthesizer without an audio device to sound through
    NoSoundFont,   // a synthesizer without a soundfont to sound with
    PortGone,      // a MIDI port that is no longer there
};

// One MIDI output device. The stream player sends from its own thread while the
// user-interface thread probes, resets and opens, so send() and allNotesOff()
// are serialised here, and the backends only ever see one call at a time.
//
// open()/close() are counted: the generator probes the device (open, close) and
// then opens it again for the stream on every beat, so a backend keeps its
// expensive resources (a loaded soundfont, an audio stream, a sequencer port)
// alive across those calls instead of tearing them down when the count drops
// to zero.
class MidiOutput
{
public:
    MidiOutput() = default;
    virtual ~MidiOutput() = default;
    MidiOutput(const MidiOutput&) = delete;
    MidiOutput& operator=(const MidiOutput&) = delete;

    // The product name shown in the device list.
    virtual QString name() const = 0;

    // True when the device can be used now. Every call, successful or not, is
    // balanced by one close().
    bool open();
    void close();
    int openCount() const;
    // Why the last open() failed; None after one that succeeded, and before the
    // first. Any thread may ask.
    OutputFault fault() const { return m_fault.load(); }

    using TimePoint = std::chrono::steady_clock::time_point;

    // One short message: status byte and its one or two data bytes.
    void send(std::span<const std::uint8_t> message);
    // The same, due at `due`: the stream player sends each event when it falls
    // due and tells its time, so an output with a timeline of its own (the
    // built-in synthesizer) can place it exactly there, whatever lateness the
    // sending thread had. The others send it now.
    void send(std::span<const std::uint8_t> message, TimePoint due);

    // Silences the output the way a driver's reset does: a note off for every
    // note still sounding and the sustain pedal released where it is held.
    // Nothing is sent for channels that are already quiet, so a reset on every
    // beat costs no bandwidth on a slow hardware port.
    void allNotesOff();
    void allNotesOff(TimePoint due);

protected:
    // Called with the output's lock held.
    virtual bool openDevice() = 0;
    virtual void closeDevice() {}
    // What a failed openDevice() means for this kind of output.
    virtual OutputFault openFault() const { return OutputFault::Unavailable; }
    virtual void sendMessage(std::span<const std::uint8_t> message) = 0;
    virtual void sendMessageAt(std::span<const std::uint8_t> message, TimePoint due);

private:
    void track(std::span<const std::uint8_t> message);
    template <typename Send> void silence(Send send);

    mutable std::mutex m_mutex;
    int m_openCount = 0;
    std::atomic<OutputFault> m_fault{OutputFault::None};
    std::array<std::bitset<128>, 16> m_sounding;
    std::bitset<16> m_sustained;
};

} // namespace velmora
