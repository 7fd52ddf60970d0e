/*
 * Builds a frameless, fixed-size window whose look comes from one picture label that covers it
 * all, with two link labels and a version label laid over it. At the end of construction the
 * window's shape is cut from that picture. A non-spontaneous show centres the window and reports
 * it to `m_block`, and a non-spontaneous hide reports that it has gone. A left click anywhere but
 * on a link, or any key that types a character or is Escape, closes the window. A link click hands
 * its address to the opener, and a refusal comes back out as `shellError`.
 */
#include "AboutUnit.h"

#include "Artwork.h"
#include "ClickArea.h"
#include "MakerContact.h"

#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QShowEvent>

namespace {

// The addresses sit on the picture as links: soft lime, underlined under the mouse.
constexpr char LinkStyle[] = "QLabel { background: transparent; color: #7cff6b; }"
                             "QLabel:hover { color: #b8ffb0; text-decoration: underline; }";

} // namespace

// Children are created in stacking order: sibling widgets created later lie above earlier ones, so
// the links and the version label are placed over the picture.
TAboutForm::TAboutForm(const QString& applicationDir, QWidget* mainWindow, velmora::UrlOpener open,
                       QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_applicationDir(applicationDir),
      m_block(mainWindow), m_open(std::move(open))
{
    using namespace velmora::artwork;
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("About Velmora"));
    setFixedSize(AboutSize);

    m_aboutImage = new QLabel(this);
    m_aboutImage->setObjectName(QStringLiteral("AboutImage"));
    // `rect()` already has the fixed size set above, so the picture covers the whole window.
    m_aboutImage->setGeometry(rect());
    // Clicks on the picture reach the window, which closes.
    m_aboutImage->setAttribute(Qt::WA_TransparentForMouseEvents);

    QFont linkFont = font();
    linkFont.setPixelSize(11);
    const auto link = [&](const char* name, const char* hint, const QRect& where,
                          const QString& text) {
        auto* label =
            new velmora::ClickArea(QString::fromLatin1(name), QString::fromLatin1(hint), this);
        label->setGeometry(where);
        label->setText(text);
        label->setIndent(AboutLinkIndent);
        label->setFont(linkFont);
        // Without hover events the `:hover` rule in `LinkStyle` would never apply.
        label->setAttribute(Qt::WA_Hover);
        label->setStyleSheet(QString::fromLatin1(LinkStyle));
        return label;
    };
    m_webLabel = link("WebLabel", "Visit Quorvane Web Site", AboutWebRect,
                      QString::fromLatin1(velmora::maker::WebSite));
    m_mailLabel = link("MailLabel", "eMail Quorvane", AboutMailRect,
                       QString::fromLatin1(velmora::maker::MailAddress));
    connect(m_webLabel, &velmora::ClickArea::clicked, this, &TAboutForm::WebLabelClick);
    connect(m_mailLabel, &velmora::ClickArea::clicked, this, &TAboutForm::MailLabelClick);

    m_versionLabel = new QLabel(QStringLiteral("Version " VELMORA_VERSION), this);
    m_versionLabel->setObjectName(QStringLiteral("versionLabel"));
    m_versionLabel->setGeometry(AboutVersionRect);
    m_versionLabel->setFont(linkFont);
    m_versionLabel->setStyleSheet(QStringLiteral("background: transparent; color: #9cc898;"));
    // Clicks on the version text fall through to the window, so they close it just as the picture
    // does.
    m_versionLabel->setAttribute(Qt::WA_TransparentForMouseEvents);

    // This must come last, once the picture label has its full geometry, because the window's
    // shape is taken from that label.
    FormCreate();
}

void TAboutForm::FormCreate()
{
    velmora::shapeFromPicture(
        *this, *m_aboutImage,
        velmora::runtimeFile(m_applicationDir, velmora::artwork::AboutImageFile));
}

void TAboutForm::FormShow()
{
    velmora::centreOnScreen(*this);
    m_block.shown(*this);
}

void TAboutForm::FormClose()
{
    m_block.hidden();
}

void TAboutForm::AboutImageClick()
{
    close();
}

void TAboutForm::FormKeyPress(const QString&)
{
    close();
}

void TAboutForm::WebLabelClick()
{
    openAddress(velmora::maker::webLink());
}

void TAboutForm::MailLabelClick()
{
    openAddress(velmora::maker::mailLink());
}

void TAboutForm::openAddress(const QString& address)
{
    // Only a failed open gives back text, and only that text is signalled.
    if (const auto error = ShellOpenFile(m_open, address)) emit shellError(*error);
}

void TAboutForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the application's own `show()` centres the window; a restore by the window system
    // leaves its position alone.
    if (!event->spontaneous()) FormShow();
}

void TAboutForm::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A spontaneous hide is the window system's (minimizing everything), not a close.
    if (!event->spontaneous()) FormClose();
}

void TAboutForm::keyPressEvent(QKeyEvent* event)
{
    // Character keys, Enter and Escape among them; Shift or an arrow alone is none.
    if (!event->text().isEmpty() || event->key() == Qt::Key_Escape) {
        // The key's text is not used: any such key closes the window.
        FormKeyPress(event->text());
        return;
    }
    QWidget::keyPressEvent(event);
}

void TAboutForm::mouseReleaseEvent(QMouseEvent* event)
{
    // The links pass their clicks on once they have handled them; those are theirs.
    const QPoint at = event->position().toPoint();
    const QWidget* under = childAt(at);
    const bool onLink = under == m_webLabel || under == m_mailLabel;
    // The mouse is grabbed by the window, so a release can arrive outside it; checking `rect()`
    // means a press dragged off the window does not close it.
    if (event->button() == Qt::LeftButton && rect().contains(at) && !onLink) {
        AboutImageClick();
        return;
    }
    // Other buttons, and releases on a link, go to the default handling.
    QWidget::mouseReleaseEvent(event);
}
