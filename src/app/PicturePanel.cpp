/*
 * Shows a panel picture with invisible click areas placed over its buttons. PicturePanel puts a
 * label with the picture under the whole panel, and addCommand adds named ClickArea children at
 * fixed rectangles. MenuPanel and SystemPanel turn each area's clicked signal into a signal of
 * their own. MenuPanel also keeps a hidden stop picture, and it remembers the modes area so the
 * mode menu can open beside it. setAvailable finds an area by its object name.
 */
#include "PicturePanel.h"

#include "Artwork.h"
#include "Pictures.h"

namespace velmora {

PicturePanel::PicturePanel(const QString& objectName, const QString& imageName,
                           const QPixmap& picture, QSize size, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(objectName);
    resize(size);
    auto* image = new QLabel(this);
    image->setObjectName(imageName);
    image->setPixmap(picture);
    // The label is created before any click area, so the later sibling areas stack above it and
    // receive the clicks.
    image->setGeometry(QRect(QPoint(0, 0), size));
}

ClickArea* PicturePanel::addCommand(const char* name, const char* hint, const QRect& rect)
{
    // The object name is the lookup key that MenuPanel::setAvailable and PlaylistPanel::attach use
    // with findChild. The panel owns the area as its parent.
    auto* area = new ClickArea(QLatin1String(name), QLatin1String(hint), this);
    area->setGeometry(rect);
    return area;
}

// ---------------------------------------------------------------------------

MenuPanel::MenuPanel(const QString& appDir, QWidget* parent)
    : PicturePanel(QStringLiteral("MenuPanel"), QStringLiteral("MenuImage"),
                   loadPicture(appDir, artwork::MenuImageFile), artwork::MenuPanelSize, parent)
{
    using artwork::MenuButton;
    // The stop picture is created before the click areas, so the Play area still lies on top of it
    // and takes the click while the picture shows.
    auto* stop = new QLabel(this);
    stop->setObjectName(QStringLiteral("StopImage"));
    stop->setPixmap(loadPicture(appDir, artwork::StopImageFile));
    stop->setGeometry(artwork::StopImageRect);
    stop->hide();
    m_stopImage = stop;

    // Each entry names the area, gives its tooltip and button, and gives the panel signal that the
    // area's click forwards to.
    struct Command
    {
        const char* name;
        const char* hint;
        MenuButton button;
        void (MenuPanel::*signal)();
    };
    const Command commands[] = {
        {"PlayLabel", "Play and Stop Metronome in Free Mode (Space bar)", MenuButton::Play,
         &MenuPanel::playClicked},
        {"SettingsLabel", "Configure Velmora", MenuButton::Settings, &MenuPanel::settingsClicked},
        {"SongLabel", "Create and Edit songs", MenuButton::SongEditor, &MenuPanel::songClicked},
        {"ModesLabel", "Change metronome modes", MenuButton::Modes, &MenuPanel::modesClicked},
        {"HelpLabel", "Open Help Documents", MenuButton::Help, &MenuPanel::helpClicked},
        {"AboutLabel", "About Author", MenuButton::About, &MenuPanel::aboutClicked},
        {"ExitLabel", "Exit Velmora", MenuButton::Exit, &MenuPanel::exitClicked},
    };
    for (const auto& c : commands) {
        ClickArea* area = addCommand(c.name, c.hint, artwork::menuButtonRect(c.button));
        connect(area, &ClickArea::clicked, this, c.signal);
        // This area is remembered for modesMenuPoint.
        if (c.button == MenuButton::Modes) m_modes = area;
    }
}

void MenuPanel::setStopImageVisible(bool visible)
{
    m_stopImage->setVisible(visible);
}

QPoint MenuPanel::modesMenuPoint() const
{
    // Example: an area at (10, 200) with width 50, in a panel at y 30, gives the point (60, 230).
    // The panel's own x is not added.
    return {m_modes->x() + m_modes->width(), y() + m_modes->y()};
}

void MenuPanel::setAvailable(const char* commandName, bool available)
{
    // An unknown name matches no child and changes nothing.
    if (auto* area = findChild<ClickArea*>(QLatin1String(commandName)))
        area->setAvailable(available);
}

// ---------------------------------------------------------------------------

SystemPanel::SystemPanel(const QString& appDir, QWidget* parent)
    : PicturePanel(QStringLiteral("SysPanel"), QStringLiteral("SysImage"),
                   loadPicture(appDir, artwork::SysImageFile), artwork::SysPanelSize, parent)
{
    // Like the table in MenuPanel: each click forwards straight to the panel's own signal.
    connect(addCommand("MinLabel", "Minimize Application", artwork::SysMinRect),
            &ClickArea::clicked, this, &SystemPanel::minimizeClicked);
    connect(addCommand("CloseLabel", "Close Application", artwork::SysCloseRect),
            &ClickArea::clicked, this, &SystemPanel::closeClicked);
}

} // namespace velmora
