/*
 * Builds the input dialog's requests and decides what a confirmed text leads to. Each request
 * pairs a mode with its caption, label and starting text; decideInput later takes that same mode
 * with the typed text. Tempo and time signature are checked with the strict decimal parser and
 * rejected with a message, while lyrics and host names pass through unchecked.
 */
#include "InputRules.h"

namespace velmora {

InputRequest tempoRequest(const QString& position)
{
    // An empty text clears the field for each editor request, unlike the host name request's
    // nullopt, which keeps the last entry.
    return {InputMode::imTempo, QStringLiteral("Change tempo at ") + position,
            QStringLiteral("Tempo:"), QString()};
}

InputRequest timeSignatureRequest(const QString& position)
{
    return {InputMode::imTimeSignature, QStringLiteral("Change Time signature at ") + position,
            QStringLiteral("Time signature:"), QString()};
}

InputRequest editorLyricsRequest(const QString& position)
{
    return {InputMode::imEditorLyrics, QStringLiteral("Display Lyrics at ") + position,
            QStringLiteral("Text:"), QString()};
}

InputRequest hostNameRequest()
{
    return {InputMode::imHostName, QStringLiteral("Connect to remote Sync server"),
            QStringLiteral("Host name:"), std::nullopt};
}

InputRequest liveLyricsRequest(const QString& caption, const QString& currentLyric)
{
    return {InputMode::imLiveLyrics, caption, QStringLiteral("Text:"), currentLyric};
}

QString wrongTempoMessage()
{
    return QStringLiteral("Wrong Tempo format! It must be number between 20 and 220.");
}

QString wrongTimeSignatureMessage()
{
    return QStringLiteral("Wrong Time signature format! It must be <number>/<number>.");
}

std::optional<int> parseDecimal(QStringView text)
{
    // One leading minus is allowed: "-" alone leaves nothing and fails, and "--5" fails on the
    // second minus.
    const QStringView digits = text.startsWith(u'-') ? text.mid(1) : text;
    if (digits.isEmpty()) return std::nullopt;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9') return std::nullopt;
    }
    bool ok = false;
    const int value = text.toInt(&ok, 10); // fails only beyond the range of int
    if (!ok) return std::nullopt;
    return value;
}

bool isSongTempo(QStringView text)
{
    const auto tempo = parseDecimal(text);
    // For example, "220" passes, "221" fails the upper bound, and " 120" fails in parseDecimal
    // because of the blank.
    return tempo && *tempo >= MinSongTempo && *tempo <= MaxSongTempo;
}

bool isPlayableTimeSignature(QStringView text)
{
    // Only the first slash splits the text: "3/4" checks 3 and 4, and a text without any slash
    // fails at once.
    const qsizetype slash = text.indexOf(u'/');
    if (slash < 0) return false;
    const auto inRange = [](std::optional<int> n) {
        return n && *n >= MinSignatureNumber && *n <= MaxSignatureNumber;
    };
    // Everything after the first "/" must be one number, so 3/4/5 fails here.
    return inRange(parseDecimal(text.left(slash))) && inRange(parseDecimal(text.mid(slash + 1)));
}

InputDecision decideInput(InputMode mode, const QString& text)
{
    switch (mode) {
    case InputMode::imTempo:
        if (isSongTempo(text)) return AddRow{ChangeTempoText.toString(), text};
        return Rejected{wrongTempoMessage()};
    case InputMode::imTimeSignature:
        if (isPlayableTimeSignature(text)) return AddRow{TimeSignatureText.toString(), text};
        return Rejected{wrongTimeSignatureMessage()};
    case InputMode::imEditorLyrics:
        return AddRow{DisplayLyricsText.toString(), text};
    case InputMode::imHostName:
        return ConnectTo{text};
    case InputMode::imLiveLyrics:
        return LiveLyric{text};
    }
    return LiveLyric{text}; // not reached: every mode is handled above
}

} // namespace velmora
