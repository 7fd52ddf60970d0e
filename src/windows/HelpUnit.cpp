/*
 * Shows help/help.htm from the application folder in a text browser, with a status bar under it,
 * inside a fixed-size dialog that stays on top. The constructor routes every clicked link to
 * followLink. followLink keeps relative and local-file links in the browser and passes any other
 * link to ShellOpenFile with the given opener, reporting a refusal through shellError. FormShow
 * and FormClose run only when the program itself shows or hides the dialog. FormShow loads the
 * page, or an HTML note naming the missing path, and FormClose enables the main window again.
 */
#include "HelpUnit.h"

#include <QFileInfo>
#include <QHideEvent>
#include <QShowEvent>
#include <QStatusBar>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

constexpr QSize HelpSize{632, 473};
constexpr int StatusBarHeight = 19;
constexpr int PageMargin = 12;

} // namespace

// mainWindow is used only through m_block and is never this dialog's parent, so disabling the main
// window never disables the dialog.
THelpForm::THelpForm(const QString& applicationDir, QWidget* mainWindow, velmora::UrlOpener open,
                     QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_applicationDir(applicationDir), m_block(mainWindow), m_open(std::move(open))
{
    setObjectName(QStringLiteral("HelpForm"));
    setWindowTitle(QStringLiteral("Help"));
    setFixedSize(HelpSize);

    m_ie = new QTextBrowser(this);
    m_ie->setObjectName(QStringLiteral("IE"));
    m_ie->setFrameShape(QFrame::NoFrame);
    // Every link comes to followLink: the page's own links stay here, the
    // rest go to the desktop's programs.
    m_ie->setOpenLinks(false);
    // Relative resource names that the browser cannot resolve against its current source are
    // looked for in the help folder.
    m_ie->setSearchPaths({applicationDir + QStringLiteral("/help")});

    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("StatusBar1"));
    m_statusBar->setFixedHeight(StatusBarHeight);
    m_statusBar->setSizeGripEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_ie, 1);
    layout->addWidget(m_statusBar);

    connect(m_ie, &QTextBrowser::anchorClicked, this, &THelpForm::followLink);
    // Where a link leads, as a browser's status line shows it.
    connect(m_ie, &QTextBrowser::highlighted, this, [this](const QUrl& link) {
        // An empty link arrives when the pointer leaves a link, which clears the message.
        // PreferLocalFile shows file links as plain paths.
        m_statusBar->showMessage(link.isEmpty() ? QString()
                                                : link.toDisplayString(QUrl::PreferLocalFile));
    });
}

QUrl THelpForm::helpPage() const
{
    return QUrl::fromLocalFile(m_applicationDir + QStringLiteral("/help/help.htm"));
}

void THelpForm::FormShow()
{
    velmora::centreOnScreen(*this);
    m_block.shown(*this);
    const QUrl page = helpPage();
    // The file's existence is checked first, so the fallback text can take the page's place.
    if (QFileInfo::exists(page.toLocalFile())) {
        m_ie->setSource(page);
        // Room between the text and the window's edges, as a browser leaves.
        m_ie->document()->setDocumentMargin(PageMargin);
        return;
    }
    // An empty window would say nothing; say where the page was looked for.
    m_ie->setHtml(QStringLiteral("<h3>The help page is missing</h3><p>Velmora looks for it in "
                                 "<b>%1</b>, which was not found. Reinstalling Velmora puts it "
                                 "back.</p>")
                      .arg(page.toLocalFile().toHtmlEscaped()));
    m_ie->document()->setDocumentMargin(PageMargin);
}

void THelpForm::FormClose()
{
    m_block.hidden();
}

void THelpForm::followLink(const QUrl& link)
{
    // A link is resolved against the page it sits on. For example, "keys.htm" on
    // file:/app/help/help.htm becomes file:/app/help/keys.htm, while an absolute https link stays
    // unchanged.
    const QUrl target = m_ie->source().resolved(link);
    // The scheme is empty when a relative link is clicked in the fallback note, which has no
    // source to resolve it against.
    if (target.isLocalFile() || target.scheme().isEmpty()) {
        m_ie->setSource(target);
        return;
    }
    // ShellOpenFile returns nothing on success and a message otherwise.
    if (const auto error = ShellOpenFile(m_open, target.toString())) emit shellError(*error);
}

void THelpForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, for example when a minimized window is
    // restored. Those events neither reload the page nor touch the main window's state.
    if (!event->spontaneous()) FormShow();
}

void THelpForm::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    if (!event->spontaneous()) FormClose();
}
