#pragma once

#include <QMenu>

class QAction;

namespace velmora {

// The mode menu (ModePopup): wait for connections, sync with a server, text
// only, the sound switch and Ableton Link. The key after the tab is only shown: the keys act
// through the main window's keyboard table, so they are no menu shortcuts.
class ModeMenu : public QMenu
{
    Q_OBJECT
public:
    ModeMenu(const QString& appDir, QWidget* parent);

    QAction* Wait() const { return m_wait; }
    QAction* SyncTo() const { return m_syncTo; }
    QAction* TextOnly() const { return m_textOnly; }
    QAction* PlaySound1() const { return m_playSound1; }
    // Checked while Velmora is in a Link session; disabled until Link is attached.
    QAction* linkItem() const { return m_link; }

    // The sound item's picture follows the switch (image 7 on, 6 off).
    void showSound(bool on);

private:
    QString m_appDir;
    QAction* m_wait = nullptr;
    QAction* m_syncTo = nullptr;
    QAction* m_textOnly = nullptr;
    QAction* m_playSound1 = nullptr;
    QAction* m_link = nullptr;
};

} // namespace velmora
