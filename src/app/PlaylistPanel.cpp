#include "PlaylistPanel.h"

#include "Artwork.h"
#include "Pictures.h"

#include <QListWidget>

namespace velmora {

PlaylistPanel::PlaylistPanel(const QString& appDir, QWidget* parent)
    : PicturePanel(QStringLiteral("PlaylistPanel"), QStringLiteral("PlaylistImage"),
                   loadPicture(appDir, artwork::PlaylistImageFile), artwork::PlaylistPanelSize,
                   parent)
{
    m_playList = new QListWidget(this);
    m_playList->setObjectName(QStringLiteral("PlayList"));
    m_playList->setGeometry(artwork::PlayListRect);

    struct Command
    {
        const char* name;
        const char* hint;
        QRect rect;
        void (PlaylistPanel::*signal)();
        bool available; // the song list's own commands arrive with the playlist
    };
    const Command commands[] = {
        {"PlayLabel1", "Play selected song from PlayList", artwork::PlaylistPlayRect,
         &PlaylistPanel::playClicked, false},
        {"PauseLabel", "Pause song", artwork::PlaylistPauseRect, &PlaylistPanel::pauseClicked,
         true},
        {"StopLabel", "Stop", artwork::PlaylistStopRect, &PlaylistPanel::stopClicked, true},
        {"NextLabel", "Next Song", artwork::PlaylistNextRect, &PlaylistPanel::nextClicked, false},
        {"AddLabel", "Add Song", artwork::PlaylistAddRect, &PlaylistPanel::addClicked, false},
        {"RemoveLabel", "Remove Song", artwork::PlaylistRemoveRect, &PlaylistPanel::removeClicked,
         false},
        {"LoadLabel", "Load PlayList", artwork::PlaylistLoadRect, &PlaylistPanel::loadClicked,
         false},
        {"SaveLabel", "Save PlayList", artwork::PlaylistSaveRect, &PlaylistPanel::saveClicked,
         false},
    };
    for (const auto& c : commands) {
        ClickArea* area = addCommand(c.name, c.hint, c.rect);
        connect(area, &ClickArea::clicked, this, c.signal);
        area->setAvailable(c.available);
    }
}

} // namespace velmora
