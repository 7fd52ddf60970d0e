#pragma once

#include "TempoMath.h"

#include <QString>
#include <QStringView>

#include <optional>
#include <variant>

namespace velmora {

// What the one-line input dialog is asking for. The caller chooses it each time
// it opens the dialog.
enum class InputMode : quint8
{
    imTempo = 0,
    imTimeSignature = 1,
    imEditorLyrics = 2,
    imHostName = 3,
    imLiveLyrics = 4,
};

// The dialog's texts for one request. `text` is what the field shows when the
// dialog opens; nothing leaves the field as it was (the host name offers the
// name entered last).
struct InputRequest
{
    InputMode mode = InputMode::imTempo;
    QString caption;
    QString label;
    std::optional<QString> text;
};

// The editor's three requests at a timeline position such as "12.3", and the
// main window's two.
InputRequest tempoRequest(const QString& position);
InputRequest timeSignatureRequest(const QString& position);
InputRequest editorLyricsRequest(const QString& position);
InputRequest hostNameRequest();
InputRequest liveLyricsRequest(const QString& caption, const QString& currentLyric);

// The instruction texts of the editor's table.
inline constexpr QStringView ChangeTempoText = u"Change Tempo";
inline constexpr QStringView TimeSignatureText = u"Time Signature";
inline constexpr QStringView DisplayLyricsText = u"Display Lyrics";
inline constexpr QStringView ChangeInstrumentText = u"Change Instrument";

// The tempo range of a song instruction, narrower than the main window's
// controls (up to MaxTempo).
inline constexpr int MinSongTempo = MinTempo;
inline constexpr int MaxSongTempo = 220;
// Beats per bar and beat unit the beat clock can play.
inline constexpr int MinSignatureNumber = MinBeatsOrUnit;
inline constexpr int MaxSignatureNumber = MaxBeatsOrUnit;

QString wrongTempoMessage();
QString wrongTimeSignatureMessage();

// A decimal integer written with digits only, optionally after a minus sign:
// no blanks, no plus sign, no other base. This is stricter than the song
// readers, so whatever it accepts reads back as the same number.
std::optional<int> parseDecimal(QStringView text);

bool isSongTempo(QStringView text);
// Two numbers of MinSignatureNumber..MaxSignatureNumber around the first "/".
bool isPlayableTimeSignature(QStringView text);

// What confirming the dialog with a text leads to.
struct AddRow // a row for the editor at its timeline position
{
    QString instruction;
    QString value;
    friend bool operator==(const AddRow&, const AddRow&) = default;
};
struct Rejected // an error box with Retry and Cancel; Retry asks again
{
    QString message;
    friend bool operator==(const Rejected&, const Rejected&) = default;
};
struct ConnectTo // the sync client's host; not checked here
{
    QString host;
    friend bool operator==(const ConnectTo&, const ConnectTo&) = default;
};
struct LiveLyric // the lyric for the playing song at the counter's position
{
    QString text;
    friend bool operator==(const LiveLyric&, const LiveLyric&) = default;
};
using InputDecision = std::variant<AddRow, Rejected, ConnectTo, LiveLyric>;

InputDecision decideInput(InputMode mode, const QString& text);

} // namespace velmora
