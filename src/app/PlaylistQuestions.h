#pragma once

#include <QString>

#include <optional>

class QFileDialog;
class QWidget;

namespace velmora {

// The file choices of the playlist panel. The panel asks through this seam, so
// tests answer for the user.
class PlaylistQuestions
{
public:
    virtual ~PlaylistQuestions() = default;

    // An existing song file to add (OpenDialog); nothing when cancelled.
    virtual std::optional<QString> songToAdd(QWidget* parent) = 0;
    // An existing playlist file to load (PlayListLoad); nothing when cancelled.
    virtual std::optional<QString> playlistToLoad(QWidget* parent) = 0;
    // Where to save the playlist (PlayListSave), after asking before an existing
    // file is replaced; a name typed without extension gets ".xmp".
    virtual std::optional<QString> playlistToSave(QWidget* parent) = 0;
};

// The real file dialogs. None of them changes the working folder; each opens
// where the last file chosen through it lies.
class PlaylistDialogs : public PlaylistQuestions
{
public:
    // songFolder: where adding starts (the demo songs); playlistFolder: where
    // loading and saving start.
    PlaylistDialogs(QString songFolder, QString playlistFolder);

    std::optional<QString> songToAdd(QWidget* parent) override;
    std::optional<QString> playlistToLoad(QWidget* parent) override;
    std::optional<QString> playlistToSave(QWidget* parent) override;

    static QString playlistFilter();

private:
    std::optional<QString> choose(QFileDialog& dialog, QString& folder);

    QString m_songFolder;
    QString m_playlistFolder;
};

} // namespace velmora
