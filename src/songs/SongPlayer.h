#pragma once

#include "SongFile.h"

#include <QObject>
#include <QString>

#include <optional>

namespace velmora {

class BeatClock;
class BeatVoice;

// The input dialog's texts for a live lyric insertion.
struct LyricPrompt
{
    QString Caption; // "Insert Lyrics at <bar>.<beat>"
    QString Prompt;  // "Text:"
    QString Text;    // the lyric line shown now
};

// The loaded song and its playback: loads a song file into the schedule, starts
// the beat clock in song mode, applies the instructions due at every beat, and
// takes live lyric insertions, which are saved into the song file at once.
//
// Runs on the user-interface thread, like the clock, and follows the clock's
// instructionsDue signal by itself. The sync server reads only the clock's
// published state; a song start and a due instruction change it inside one
// clock Change, so a reader never sees the opening instructions half applied.
// The schedule and the song's properties are never read off this thread.
class SongPlayer : public QObject
{
    Q_OBJECT
public:
    SongPlayer(BeatClock& clock, BeatVoice& voice, QObject* parent = nullptr);

    // Loads the file and starts it. Callers stop the clock first. Returns whether
    // the song started; on failure one error box has been shown and the previous
    // song, its file name, the playlist marks and the play mode are as they were.
    bool PlaySong(const QString& path);

    // Reads the file into `schedule` and into SongTitle/SongArtist/SongAuthor, all
    // or nothing; shows one error box and returns false when it cannot.
    bool ParseSong(const QString& path, TSong& schedule);

    // Applies the entries at the position the counter shows, in schedule order.
    void CheckEvents();

    // Orders the schedule by bar, then beat, with a plain exchange sort. It is
    // not stable, and a stable sort would not do: when two lyrics share a
    // position, the one this sort leaves last stays shown, and replacing the
    // sort would change what existing song files show.
    void SortSong();

    // Writes the schedule, as it is ordered now, and the properties to path.
    // Shows the error box and returns false when the file cannot be written.
    bool SaveSong(const QString& path);

    // The Enter key in song mode: toggles the pause and returns the texts for the
    // input dialog. Nothing (and no pause) outside song mode.
    std::optional<LyricPrompt> beginLyricInsertion();

    // The input dialog's OK (with its text) or Cancel (nothing). OK stores the text
    // as the lyric at the counter's position, shows it, sorts and saves the song,
    // and toggles the pause back; when the save fails the song stays paused. Cancel
    // only toggles the pause back.
    void finishLyricInsertion(const std::optional<QString>& text);

    const TSong& SongSchedule() const { return m_schedule; }
    QString SongTitle() const { return m_properties.Title; }
    QString SongArtist() const { return m_properties.Artist; }
    QString SongAuthor() const { return m_properties.Author; }
    const SongProperties& properties() const { return m_properties; }
    QString CurrentSongFile() const { return m_currentSongFile; }

Q_SIGNALS:
    // One error box (error icon, OK button) with this text.
    void errorOccurred(const QString& message);
    // A song started from this file: the playlist marks every row with this path.
    void songStarted(const QString& path);
    // A lyric instruction took effect: the lyric line is fitted to the screen
    // (outside the text-only mode).
    void lyricApplied();

private:
    void applyEntry(const TLine& line);
    void publishEndBar();
    static int quarterNoteTempo(qint64 tempo, int beatUnit);

    BeatClock& m_clock;
    BeatVoice& m_voice;

    TSong m_schedule;
    SongProperties m_properties;
    QString m_currentSongFile;
};

} // namespace velmora
