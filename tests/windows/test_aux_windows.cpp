/*
 * Google Test cases for the splash, about, help and tips windows, run through real widgets with
 * QTest input and QSignalSpy. Before each test, the AuxWindows fixture shows an 800 by 600 plain
 * widget as the main window. The about, help and tips windows are parented to it, and the tests
 * check that they disable it while open and enable it again once closed. FakeDesktop takes the
 * place of the desktop's URL opener: it records every URL it is given and answers with its accept
 * flag, so a test can make an open fail and watch for shellError. One test reads the help page
 * file itself and checks its links and pictures.
 */
#include "AboutUnit.h"
#include "Artwork.h"
#include "ClickArea.h"
#include "HelpUnit.h"
#include "SplashUnit.h"
#include "TipUnit.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Folder of the generated pictures and the help page, fixed at build time by VELMORA_RUNTIME_DIR;
// every window here is built from it.
const QString RuntimeDir = QStringLiteral(VELMORA_RUNTIME_DIR);

// A desktop that records what it was asked to open.
struct FakeDesktop
{
    // What each open reports back; a test sets it to false so that the next open fails.
    bool accept = true;
    // Every URL handed over, in call order, refused ones included, since the push happens before
    // the answer.
    std::vector<QUrl> opened;
    velmora::UrlOpener opener()
    {
        // The lambda captures this, so the FakeDesktop must outlive every window given this
        // opener; the fixture member does, because the windows are locals of the test body.
        return [this](const QUrl& url) {
            opened.push_back(url);
            return accept;
        };
    }
};

struct AuxWindows : ::testing::Test
{
    // Parent of the about, help and tips windows; its enabled state shows whether one of them is
    // holding the application.
    QWidget mainWindow;
    FakeDesktop desktop;

    void SetUp() override
    {
        mainWindow.resize(800, 600);
        mainWindow.show();
        // The main window must be mapped before a child window is shown over it; ASSERT ends the
        // test if it never appears.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow));
    }
};

void click(QWidget* widget, QPoint at = {})
{
    // A null point means the widget's centre, so a click lands inside even small labels; for this
    // reason QPoint(0, 0) itself can never be requested.
    QTest::mouseClick(widget, Qt::LeftButton, {}, at.isNull() ? widget->rect().center() : at);
}

} // namespace

TEST(SplashForm, ShowsItsPictureShapedAndTheProgressTexts)
{
    TSplashForm splash(RuntimeDir);
    EXPECT_TRUE(splash.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(splash.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(splash.size(), velmora::artwork::SplashSize);
    EXPECT_FALSE(splash.SplashImage()->pixmap().isNull());
    // The cut-away corner must fall outside the mask built from the picture, and the loading
    // text's rectangle must lie inside it.
    EXPECT_FALSE(splash.mask().contains(QPoint(0, 0))) << "the corner is cut away";
    EXPECT_TRUE(splash.mask().contains(velmora::artwork::SplashLoadingRect));

    QLabel* loading = splash.LoadingLabel();
    EXPECT_EQ(loading->text(), "Loading...");
    EXPECT_EQ(loading->geometry(), QRect(18, 150, 151, 18));
    // Each progress text replaces the last on the one label; nothing is appended.
    splash.show();
    for (const char* text :
         {"Loading forms...", "Loading settings...", "Loading skin...", "Loading icons..."}) {
        splash.showProgress(QString::fromLatin1(text));
        EXPECT_EQ(loading->text(), text);
    }
}

TEST_F(AuxWindows, AboutClosesOnAClickOrACharacterKeyAndGivesTheMainWindowBack)
{
    // Each way of closing is paired with a label that is streamed into the expectations, so a
    // failure names the way that broke.
    const std::vector<std::pair<const char*, std::function<void(TAboutForm&)>>> ways = {
        {"click on the picture", [](TAboutForm& f) { click(&f, QPoint(140, 160)); }},
        {"letter", [](TAboutForm& f) { QTest::keyClick(&f, Qt::Key_A); }},
        {"digit", [](TAboutForm& f) { QTest::keyClick(&f, Qt::Key_7); }},
        {"space", [](TAboutForm& f) { QTest::keyClick(&f, Qt::Key_Space); }},
        {"Escape", [](TAboutForm& f) { QTest::keyClick(&f, Qt::Key_Escape); }},
    };
    // One window is reopened for every way, so each close must leave it ready to be shown again.
    TAboutForm about(RuntimeDir, &mainWindow, desktop.opener());
    EXPECT_EQ(about.size(), velmora::artwork::AboutSize);
    EXPECT_FALSE(about.mask().contains(QPoint(0, 0)));
    for (const auto& [way, close] : ways) {
        about.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
        EXPECT_FALSE(mainWindow.isEnabled()) << way;
        // Keys that type nothing leave it open.
        QTest::keyClick(&about, Qt::Key_Shift);
        QTest::keyClick(&about, Qt::Key_Left);
        EXPECT_TRUE(about.isVisible()) << way;
        // The close must both hide the window and enable the main window again, checked right
        // after.
        close(about);
        EXPECT_FALSE(about.isVisible()) << way;
        EXPECT_TRUE(mainWindow.isEnabled()) << way;
    }
    // The click at 140,160 lies below both link labels, the lower of which ends at y 98, so no way
    // of closing may reach the desktop.
    EXPECT_TRUE(desktop.opened.empty());
}

TEST_F(AuxWindows, AboutLinksOpenTheWebSiteAndAMailWithItsSubject)
{
    TAboutForm about(RuntimeDir, &mainWindow, desktop.opener());
    // shellError carries the failure text; the spy counts emissions and keeps their arguments.
    QSignalSpy errors(&about, &TAboutForm::shellError);
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    EXPECT_EQ(about.WebLabel()->geometry(), QRect(16, 65, 185, 13));
    EXPECT_EQ(about.MailLabel()->geometry(), QRect(16, 86, 165, 13));
    EXPECT_EQ(about.WebLabel()->toolTip(), "Visit Quorvane Web Site");
    EXPECT_EQ(about.MailLabel()->toolTip(), "eMail Quorvane");
    EXPECT_EQ(about.WebLabel()->cursor().shape(), Qt::PointingHandCursor);

    click(about.WebLabel());
    click(about.MailLabel());
    ASSERT_EQ(desktop.opened.size(), 2u);
    EXPECT_EQ(desktop.opened[0], QUrl(QStringLiteral("https://example.org/velmora")));
    // FullyDecoded turns the escaped space in the subject back into a plain space for the
    // comparison.
    EXPECT_EQ(desktop.opened[1].toString(QUrl::FullyDecoded),
              "mailto:velmora@example.org?Subject=Velmora Inquiry");
    EXPECT_TRUE(about.isVisible()) << "a link does not close the window";
    EXPECT_EQ(errors.count(), 0);

    // A refused open makes the window emit shellError once, with the same text that ShellOpenFile
    // returns for a refusal.
    desktop.accept = false;
    click(about.WebLabel());
    ASSERT_EQ(errors.count(), 1);
    // The first front() is the first emission; the second is that emission's first argument.
    EXPECT_EQ(errors.front().front().toString(), "Error executing file!");
}

TEST_F(AuxWindows, HelpShowsThePageAndSendsOutsideLinksToTheDesktop)
{
    THelpForm help(RuntimeDir, &mainWindow, desktop.opener());
    QSignalSpy errors(&help, &THelpForm::shellError);
    EXPECT_EQ(help.windowTitle(), "Help");
    EXPECT_EQ(help.size(), QSize(632, 473));
    // Equal minimum and maximum sizes keep the help window from being resized.
    EXPECT_EQ(help.minimumSize(), help.maximumSize());
    EXPECT_TRUE(help.windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    help.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&help));
    EXPECT_FALSE(mainWindow.isEnabled());
    // The page is loaded as a local file from help/help.htm under the runtime folder.
    EXPECT_EQ(help.IE()->source(), QUrl::fromLocalFile(RuntimeDir + "/help/help.htm"));
    EXPECT_TRUE(help.IE()->toPlainText().contains("Velmora"));
    EXPECT_EQ(help.StatusBar1()->height(), 19);
    // The browser ends exactly where the 19-pixel status bar starts; geometry().bottom() is top
    // plus height minus 1, hence the +1.
    EXPECT_EQ(help.IE()->geometry().bottom() + 1, help.StatusBar1()->geometry().top());

    // A link inside the page stays in the window.
    emit help.IE()->anchorClicked(QUrl(QStringLiteral("#sync")));
    // Emitting anchorClicked directly follows a link without depending on where the link is drawn
    // on the page.
    EXPECT_EQ(help.IE()->source().fragment(), "sync");
    EXPECT_TRUE(desktop.opened.empty());
    // Anything else goes to the desktop's programs.
    emit help.IE()->anchorClicked(QUrl(QStringLiteral("https://example.org/velmora")));
    emit help.IE()->anchorClicked(QUrl(QStringLiteral("mailto:velmora@example.org")));
    ASSERT_EQ(desktop.opened.size(), 2u);
    EXPECT_EQ(desktop.opened[0], QUrl(QStringLiteral("https://example.org/velmora")));
    EXPECT_EQ(desktop.opened[1].scheme(), "mailto");
    desktop.accept = false;
    emit help.IE()->anchorClicked(QUrl(QStringLiteral("https://example.org/velmora")));
    // Only the refused open emits an error; the two accepted opens above emitted none.
    EXPECT_EQ(errors.count(), 1);

    help.close();
    EXPECT_TRUE(mainWindow.isEnabled());
}

TEST_F(AuxWindows, HelpWithoutItsPageSaysWhereItLooked)
{
    THelpForm help(QStringLiteral("/nonexistent/velmora"), &mainWindow, desktop.opener());
    help.show();
    // With no page to load, the browser shows text naming the full path it tried: the runtime
    // folder plus /help/help.htm.
    EXPECT_TRUE(help.IE()->toPlainText().contains("/nonexistent/velmora/help/help.htm"));
    help.close();
    EXPECT_TRUE(mainWindow.isEnabled());
}

// The page's own links lead somewhere: every "#name" to an anchor of the
// page, every picture to a file beside it.
TEST(helpPage, LinksAndPicturesResolve)
{
    QFile page(RuntimeDir + "/help/help.htm");
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(page.readAll());
    QStringList anchors;
    // Every id or name attribute counts as an anchor, whatever element carries it.
    for (const auto& m : QRegularExpression(R"re((?:id|name)="([^"]+)")re").globalMatch(html))
        anchors << m.captured(1);
    int links = 0;
    for (const auto& m : QRegularExpression(R"re(href="([^"]*)")re").globalMatch(html)) {
        const QString href = m.captured(1);
        // Only links starting with # are counted; any other href must be https or mailto.
        if (href.startsWith('#')) {
            ++links;
            EXPECT_TRUE(anchors.contains(href.mid(1))) << href.toStdString();
        } else {
            EXPECT_TRUE(href.startsWith("https://") || href.startsWith("mailto:"))
                << href.toStdString();
        }
    }
    EXPECT_GT(links, 5) << "the contents list links the sections";
    // Picture paths are taken relative to the help folder, where the page itself lies.
    for (const auto& m : QRegularExpression(R"re(src="([^"]+)")re").globalMatch(html))
        EXPECT_TRUE(QFile::exists(RuntimeDir + "/help/" + m.captured(1)))
            << m.captured(1).toStdString();
}

TEST_F(AuxWindows, TipsComeRoundInOrder)
{
    TTipForm tips(RuntimeDir, &mainWindow);
    EXPECT_EQ(tips.size(), velmora::artwork::TipsSize);
    EXPECT_EQ(tips.windowTitle(), "Tips on Startup");
    // Ten tips, so ten clicks below go through all of them and once round.
    ASSERT_EQ(tips.tips().size(), 10);
    EXPECT_EQ(tips.Tip()->toPlainText(), tips.tips().front());
    EXPECT_TRUE(tips.Tip()->isReadOnly());
    EXPECT_EQ(tips.NextButton()->text(), "Next Tip >");
    EXPECT_EQ(tips.OKButton()->text(), "OK");
    EXPECT_TRUE(tips.OKButton()->font().bold());
    EXPECT_EQ(tips.CheckLabel()->text(), "Don't show tips on next startup");

    // Setting the option to true is what shows the window here; the test never calls show().
    tips.SetShowTips(true);
    ASSERT_TRUE(tips.showOnStartup());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tips));
    QStringList seen{tips.Tip()->toPlainText()};
    // Ten clicks give eleven texts: seen[0] to seen[9] are the ten tips, and seen[10] has wrapped
    // back to the first.
    for (int i = 0; i < 10; ++i) {
        click(tips.NextButton());
        seen << tips.Tip()->toPlainText();
    }
    EXPECT_TRUE(seen.front().startsWith("To arrange songs in playlist"));
    EXPECT_TRUE(seen[8].startsWith("Controls and Menus disappear"));
    EXPECT_TRUE(seen[9].startsWith("To find the tempo of a song, tap"));
    EXPECT_EQ(seen.mid(0, 10), tips.tips()) << "one after another";
    EXPECT_EQ(seen[10], seen[0]) << "after the last tip the first comes again";
    // After exactly ten steps the index is back at 0, so stepping wraps modulo the tip count.
    EXPECT_EQ(tips.tipIndex(), 0);
}

// A tip cut off at the card's edge, behind a scroll bar, looks unfinished.
TEST_F(AuxWindows, EveryTipShowsWholeOnItsCard)
{
    TTipForm tips(RuntimeDir, &mainWindow);
    tips.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tips));
    EXPECT_GE(tips.Tip()->font().pixelSize(), 9) << "still legible";
    for (int i = 0; i < int(tips.tips().size()); ++i) {
        // processEvents lets the text edit lay out the new text before the scroll range is read; a
        // maximum of 0 means the whole tip fits without scrolling.
        QApplication::processEvents();
        EXPECT_EQ(tips.Tip()->verticalScrollBar()->maximum(), 0)
            << "tip " << i + 1 << " at " << tips.Tip()->font().pixelSize()
            << " px: " << tips.Tip()->toPlainText().toStdString();
        // Called directly, NextButtonClick steps to the next tip without any mouse event.
        tips.NextButtonClick();
    }
}

TEST_F(AuxWindows, TipsGreetOnlyWhileTheSettingIsOnAndOnceARun)
{
    {
        // Built in its own scope, so this window is destroyed before the second one is made.
        TTipForm tips(RuntimeDir, &mainWindow);
        tips.SetShowTips(false);
        // The box reads "Don't show", so a setting of false shows it ticked.
        EXPECT_TRUE(tips.TipsBox()->isChecked());
        EXPECT_FALSE(tips.showOnStartup());
        EXPECT_FALSE(tips.isVisible());
        EXPECT_TRUE(mainWindow.isEnabled());
    }
    TTipForm tips(RuntimeDir, &mainWindow);
    QSignalSpy changed(&tips, &TTipForm::showTipsChanged);
    tips.SetShowTips(true);
    EXPECT_EQ(changed.count(), 0) << "telling the window the setting is no change of it";
    ASSERT_TRUE(tips.showOnStartup());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tips));
    EXPECT_FALSE(mainWindow.isEnabled());

    // The box and its label both tick it; each change reaches the setting.
    click(tips.TipsBox());
    // Two clicks on the label toggle the box twice, showing that the label passes its clicks on.
    click(tips.CheckLabel());
    click(tips.CheckLabel());
    // Starting from true, three toggles give three signals: false, true, false.
    ASSERT_EQ(changed.count(), 3);
    EXPECT_EQ(changed[0].front().toBool(), false);
    EXPECT_EQ(changed[1].front().toBool(), true);
    EXPECT_EQ(changed[2].front().toBool(), false);
    EXPECT_FALSE(tips.ShowTips());

    click(tips.OKButton());
    EXPECT_FALSE(tips.isVisible());
    EXPECT_TRUE(mainWindow.isEnabled());
    tips.SetShowTips(true);
    // Turning the setting on again after closing does not show the window a second time in the
    // same run.
    EXPECT_FALSE(tips.showOnStartup()) << "once a run";
}
