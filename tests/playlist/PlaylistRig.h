#pragma once

#include "BeatClock.h"
#include "BeatVoice.h"
#include "ManualTicks.h"
#include "PlaylistModel.h"
#include "SongFile.h"
#include "SongPlayer.h"

#include <QDir>
#include <QFile>
#include <QObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

// Readable failures: GoogleTest prints a QString as its text.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace velmora::testing {

class SilentVoice : public BeatVoice
{
public:
    void Stop() override {}
    void SetVolume(int) override {}
    bool Play() override { return true; }
    void SetDuration(quint32) override {}
    void SetInstrument(int) override {}
};

// The real clock, the real song player and the playlist, wired the way the main
// window wires them: the clock's Stop clears the marks, PlaySong sets them, and the
// playlist reaches both only through its host.
struct PlaylistRig : PlaylistHost
{
    ManualTicks ticks;
    SilentVoice voice;
    PlaylistModel model{*this};
    BeatClock clock{ticks, voice, BeatSound{70, 30, 130}};
    SongPlayer player{clock, voice};

    std::vector<QString> playErrors;  // shown by song playback
    std::vector<QString> modelErrors; // signalled by the playlist
    std::vector<QString> songsStarted;

    PlaylistRig()
    {
        QObject::connect(&model, &PlaylistModel::errorOccurred,
                         [this](const QString& text) { modelErrors.push_back(text); });
        QObject::connect(&player, &SongPlayer::errorOccurred,
                         [this](const QString& text) { playErrors.push_back(text); });
        QObject::connect(&player, &SongPlayer::songStarted, &model, &PlaylistModel::markPlaylist);
        QObject::connect(&clock, &BeatClock::stopped, &model, &PlaylistModel::clearMarks);
    }

    // PlaylistHost
    bool Playing() const override { return clock.Playing(); }
    void Stop() override { clock.Stop(); }
    void StopLabelClick() override { clock.StopLabelClick(); }
    bool PlaySong(const QString& path) override
    {
        const bool started = player.PlaySong(path);
        if (started) songsStarted.push_back(path);
        return started;
    }
    QString CurrentSongFile() const override { return player.CurrentSongFile(); }

    // Selects exactly this row (0-based) and presses the panel's Play.
    void playRow(int index)
    {
        model.setSelection({index});
        model.PlayLabel1Click();
        model.setSelection({});
    }

    std::vector<bool> marks() const
    {
        std::vector<bool> result;
        for (const PlaylistRow& r : model.rows())
            result.push_back(r.playing);
        return result;
    }
    QStringList fileNames() const
    {
        QStringList result;
        for (const PlaylistRow& r : model.rows())
            result.append(r.fileName);
        return result;
    }
    QStringList displayNames() const
    {
        QStringList result;
        for (const PlaylistRow& r : model.rows())
            result.append(r.displayName);
        return result;
    }
};

// Song files that play: each a song without instructions, which plays until it
// is stopped.
class SongFolder
{
public:
    // Creates `<folder>/<name>.xms` for every name and returns the paths in order.
    QStringList songs(const QStringList& names)
    {
        QStringList paths;
        for (const QString& name : names) {
            const QString path = m_dir.filePath(name + QStringLiteral(".xms"));
            if (!QFile::exists(path)) {
                if (const auto error = writeSongFile(path, {}, {}))
                    ADD_FAILURE() << error->toStdString();
            }
            paths.append(path);
        }
        return paths;
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

// A list widget's copy of the rows, kept only from the model's signals. After
// every command it must equal the model: that is all the panel relies on.
class RowMirror : public QObject
{
public:
    struct Row
    {
        QString displayName;
        QString fileName;
        bool playing = false;
        bool selected = false;
        friend bool operator==(const Row&, const Row&) = default;
    };

    explicit RowMirror(const PlaylistModel& model) : m_model(model), m_rows(copy())
    {
        connect(&model, &PlaylistModel::rowsReset, this, [this] { m_rows = copy(); });
        connect(&model, &PlaylistModel::rowsInserted, this, [this](int first, int count) {
            for (int i = first; i < first + count; ++i)
                m_rows.insert(i, rowAt(i));
        });
        connect(&model, &PlaylistModel::rowRemoved, this,
                [this](int index) { m_rows.removeAt(index); });
        connect(&model, &PlaylistModel::rowChanged, this, [this](int index) {
            m_rows[index].displayName = m_model.row(index).displayName;
            m_rows[index].fileName = m_model.row(index).fileName;
        });
        connect(&model, &PlaylistModel::marksChanged, this, [this] {
            for (int i = 0; i < m_rows.size(); ++i)
                m_rows[i].playing = m_model.row(i).playing;
        });
        connect(&model, &PlaylistModel::selectionChanged, this, [this] {
            for (int i = 0; i < m_rows.size(); ++i)
                m_rows[i].selected = m_model.row(i).selected;
        });
    }

    bool matchesModel() const { return m_rows == copy(); }

private:
    Row rowAt(int i) const
    {
        const PlaylistRow& r = m_model.row(i);
        return {r.displayName, r.fileName, r.playing, r.selected};
    }
    QList<Row> copy() const
    {
        QList<Row> rows;
        for (int i = 0; i < m_model.rowCount(); ++i)
            rows.append(rowAt(i));
        return rows;
    }

    const PlaylistModel& m_model;
    QList<Row> m_rows;
};

} // namespace velmora::testing
