/*
 * Builds the start-up splash: a frameless, always-on-top window with the picture in a label
 * covering it and a centred white progress line above. The constructor shapes the window from the
 * picture through FormCreate and then centres it. showProgress replaces the progress text and lets
 * pending window-system events run, so the text appears while start-up work still holds the
 * thread.
 */
#include "SplashUnit.h"

#include "Artwork.h"
#include "WindowSupport.h"

#include <QCoreApplication>
#include <QLabel>

TSplashForm::TSplashForm(const QString& applicationDir, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_applicationDir(applicationDir)
{
    using namespace velmora::artwork;
    setObjectName(QStringLiteral("SplashForm"));
    setFixedSize(SplashSize);

    m_splashImage = new QLabel(this);
    m_splashImage->setObjectName(QStringLiteral("SplashImage"));
    // rect() already has the fixed splash size here, so the picture label covers the whole window.
    m_splashImage->setGeometry(rect());

    // Created after the picture label, this sibling is drawn above it, and its transparent
    // background lets the picture show around the text.
    m_loadingLabel = new QLabel(QStringLiteral("Loading..."), this);
    m_loadingLabel->setObjectName(QStringLiteral("LoadingLabel"));
    m_loadingLabel->setGeometry(SplashLoadingRect);
    m_loadingLabel->setAlignment(Qt::AlignCenter);
    QFont font;
    // The second family is used where the first is not installed.
    font.setFamilies({QStringLiteral("Trebuchet MS"), QStringLiteral("DejaVu Sans")});
    font.setPixelSize(13);
    font.setBold(true);
    m_loadingLabel->setFont(font);
    m_loadingLabel->setStyleSheet(QStringLiteral("color: white; background: transparent;"));

    FormCreate();
    // Centring comes after shaping, once the window has its final size.
    velmora::centreOnScreen(*this);
}

void TSplashForm::FormCreate()
{
    velmora::shapeFromPicture(
        *this, *m_splashImage,
        velmora::runtimeFile(m_applicationDir, velmora::artwork::SplashImageFile));
}

void TSplashForm::showProgress(const QString& text)
{
    m_loadingLabel->setText(text);
    // repaint paints at once rather than scheduling a paint for later.
    m_loadingLabel->repaint();
    // A window that is only just shown is mapped by the window system's
    // events; without them the first texts would never reach the screen.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
