#pragma once

#include "BitmapToRegion.h"

#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QString>
#include <QWidget>
#include <QWindow>

#include <string_view>

// What the splash, about, help and tips windows share.
namespace velmora {

// The about, help and tips windows stand in front of the main window and take
// its input away while they are shown: the main window is disabled when one
// shows and enabled again however it goes away. None of them is a Qt child of
// the main window, which would disable them along with it; instead each is
// made transient for it, so the window system keeps it above the full-screen
// window.
class MainWindowBlock
{
public:
    explicit MainWindowBlock(QWidget* mainWindow) : m_mainWindow(mainWindow) {}

    void shown(QWidget& window)
    {
        if (!m_mainWindow) return;
        window.winId();
        if (QWindow* above = m_mainWindow->windowHandle())
            window.windowHandle()->setTransientParent(above);
        m_mainWindow->setEnabled(false);
    }

    void hidden()
    {
        if (m_mainWindow) m_mainWindow->setEnabled(true);
    }

private:
    QPointer<QWidget> m_mainWindow;
};

// Where a small window shows: in the middle of its screen.
inline void centreOnScreen(QWidget& window)
{
    if (const QScreen* screen = window.screen())
        window.move(screen->availableGeometry().center() - window.rect().center());
}

// Shows the picture in `image` and cuts the window to its outline: every
// fuchsia pixel becomes a hole. A missing picture leaves the window a plain
// dark rectangle, still usable. True when the picture was there.
inline bool shapeFromPicture(QWidget& window, QLabel& image, const QString& path)
{
    const QImage picture(path);
    if (picture.isNull()) {
        QPalette dark = window.palette();
        dark.setColor(QPalette::Window, QColor(0x10, 0x16, 0x10));
        window.setPalette(dark);
        window.setAutoFillBackground(true);
        return false;
    }
    image.setPixmap(QPixmap::fromImage(picture));
    window.setMask(BitmapToRegion(picture, CutAwayColour, CutAwayTolerance, CutAwayTolerance,
                                  CutAwayTolerance));
    return true;
}

} // namespace velmora
