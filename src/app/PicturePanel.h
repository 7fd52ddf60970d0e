#pragma once

#include "ClickArea.h"

#include <QPixmap>
#include <QRect>
#include <QWidget>

namespace velmora {

// A panel of the main window: a button picture with transparent click areas
// laid exactly over its buttons (the rectangles come from Artwork.h, which the
// artwork generator draws from too).
class PicturePanel : public QWidget
{
    Q_OBJECT
public:
    PicturePanel(const QString& objectName, const QString& imageName, const QPixmap& picture,
                 QSize size, QWidget* parent);

protected:
    ClickArea* addCommand(const char* name, const char* hint, const QRect& rect);
};

// The command panel at the left edge: play, settings, song editor, modes,
// help, about and exit, and the stop picture over the play button while the
// clock runs from it or from a song.
class MenuPanel : public PicturePanel
{
    Q_OBJECT
public:
    MenuPanel(const QString& appDir, QWidget* parent);

    void setStopImageVisible(bool visible);
    // Where the mode menu opens: at the right edge of the modes command, level
    // with its top, in the coordinates of the panel's parent.
    QPoint modesMenuPoint() const;
    // Commands whose window has not arrived yet stay unavailable.
    void setAvailable(const char* commandName, bool available);

Q_SIGNALS:
    void playClicked();
    void settingsClicked();
    void songClicked();
    void modesClicked();
    void helpClicked();
    void aboutClicked();
    void exitClicked();

private:
    QWidget* m_stopImage = nullptr;
    ClickArea* m_modes = nullptr;
};

// The minimize and close buttons in the top-right corner.
class SystemPanel : public PicturePanel
{
    Q_OBJECT
public:
    SystemPanel(const QString& appDir, QWidget* parent);

Q_SIGNALS:
    void minimizeClicked();
    void closeClicked();
};

} // namespace velmora
