#pragma once

#include "PicturePanel.h"

class QListWidget;

namespace velmora {

// The playlist panel at the right edge: the song list and its commands, with
// pause and stop of the clock among them.
class PlaylistPanel : public PicturePanel
{
    Q_OBJECT
public:
    PlaylistPanel(const QString& appDir, QWidget* parent);

    QListWidget* PlayList() const { return m_playList; }

Q_SIGNALS:
    void playClicked();
    void pauseClicked();
    void stopClicked();
    void nextClicked();
    void addClicked();
    void removeClicked();
    void loadClicked();
    void saveClicked();

private:
    QListWidget* m_playList = nullptr;
};

} // namespace velmora
