/*
 * Builds the mode popup: four picture items, a separator, then a checkable Link item that starts
 * disabled. The owner gets each action through the accessors and connects it. showSound keeps the
 * sound item's picture and check mark in step with the switch.
 */
#include "ModeMenu.h"

#include "Artwork.h"
#include "Pictures.h"

#include <QAction>

namespace velmora {

namespace {
// The index is a position in the popup picture table. A missing file gives a null pixmap (see
// loadPicture), so the item shows no icon but is still built.
QIcon popupImage(const QString& appDir, int index)
{
    return QIcon(loadPicture(appDir, artwork::PopupImageFiles[std::size_t(index)]));
}
} // namespace

ModeMenu::ModeMenu(const QString& appDir, QWidget* parent) : QMenu(parent), m_appDir(appDir)
{
    using namespace artwork;
    setObjectName(QStringLiteral("ModePopup"));
    // The text after the tab appears in the menu's shortcut column. Only the sync item is not
    // checkable, because it is a one-shot command rather than a state.
    auto item = [this](int image, const char* caption, const char* name, bool checkable) {
        QAction* a = addAction(popupImage(m_appDir, image), QLatin1String(caption));
        a->setObjectName(QLatin1String(name));
        a->setCheckable(checkable);
        return a;
    };
    m_wait = item(ModeIconWait, "Wait for Connections\tF5", "Wait", true);
    m_syncTo = item(ModeIconSync, "Sync with Server\tF6", "SyncTo", false);
    m_textOnly = item(ModeIconTextOnly, "Text Only\tF7", "TextOnly", true);
    // Checked while the sound is on; the sound switch sets it (see showSound).
    m_playSound1 = item(ModeIconSoundOn, "Sound Enabled\tF8", "PlaySound1", true);
    // The item is built with the sound-on picture, so it starts checked to match that picture
    // until showSound is called.
    m_playSound1->setChecked(true);
    addSeparator();
    m_link = addAction(QIcon(loadPicture(m_appDir, ModeLinkImageFile)),
                       QStringLiteral("Ableton Link\tF9"));
    m_link->setObjectName(QStringLiteral("LinkItem"));
    m_link->setCheckable(true);
    m_link->setEnabled(false);
}

void ModeMenu::showSound(bool on)
{
    // The picture and the check are both set here, so a caller only has to report the switch's
    // state.
    m_playSound1->setIcon(
        popupImage(m_appDir, on ? artwork::ModeIconSoundOn : artwork::ModeIconSoundOff));
    m_playSound1->setChecked(on);
}

} // namespace velmora
